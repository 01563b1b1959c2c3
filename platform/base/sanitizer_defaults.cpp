// What the sanitizers are told about the libraries we link but do not build. Read by the sanitizer
// runtimes at start-up and ignored in other builds. Linked into every test, fuzzer and the host as
// an object of its own, so that each program has exactly one definition.

// Leak checking.
// - fontconfig: the font configuration lives for the process, but fontconfig links parts of its
//   font sets by offsets rather than pointers, which the leak checker cannot follow.
// - libdav1d 1.0 (AV1 decoding under libheif) leaks a small buffer on some corrupt AVIF input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdav1d.so\n"; }
// Quietly: a program's standard error is its own (the host's tests read it).
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Race checking. These libraries are not built with ThreadSanitizer: their threads, locks and
// atomics are invisible to it and its reports about them are false. Our own code stays checked.
// - libnode (V8);
// - fontconfig, whose default configuration Pango starts on a thread of its own;
// - the sound server's client libraries (libpulse and the ALSA pulse plugins).
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libnode.so.108\n"
         "called_from_lib:libfontconfig.so\n"
         "called_from_lib:libpulse.so\n"
         "called_from_lib:libpulsecommon\n"
         "called_from_lib:libasound_module_ctl_pulse\n"
         "called_from_lib:libasound_module_pcm_pulse\n";
}
