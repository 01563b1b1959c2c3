#pragma once

// Asynchronous loading of PAG files. The default loader reads and parses on a thread of its own and
// runs the completion there; a test installs a loader of its own to decide when, and in which order,
// completions come. Either way the caller is never blocked and must hop to its own thread itself.

#include <functional>
#include <memory>
#include <string>

#include "platform/pag/pag_file.h"

namespace pag {

class FileLoader {
 public:
  // Receives the loaded file, or none when the file is missing, unreadable or not a valid PAG file.
  using Completion = std::function<void(std::shared_ptr<File>)>;

  virtual ~FileLoader() = default;
  virtual void loadAsync(std::string path, Completion completion) = 0;
};

// Starts loading a file with the current environment's loader.
void loadFileAsync(std::string path, FileLoader::Completion completion);

// Replaces the current environment's loader (tests); the environment's end releases it.
void setFileLoader(std::shared_ptr<FileLoader> loader);

// Reads and parses the file at a local path, on the calling thread.
std::shared_ptr<File> readFileAtPath(const std::string& path);

}  // namespace pag
