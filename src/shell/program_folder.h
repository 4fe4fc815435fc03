#pragma once
#include <filesystem>

namespace shell {

// Whether files can be created in `dir`: a probe file is made and removed
// again. Permission bits alone would not tell (read-only mounts, the
// super-user, access lists).
bool is_writable_folder(const std::filesystem::path& dir);

// Language entry shown at start when the program's folder is not writable.
inline constexpr int kMsgFolderNotWritable = 1150;

}  // namespace shell
