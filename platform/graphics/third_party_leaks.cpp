// Linked into the decoder's test and fuzz programs: libdav1d 1.0 (AV1 decoding under libheif)
// leaks a small buffer on some corrupt AVIF input. That is the library's, not ours; everything
// else is still checked for leaks.

extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }
