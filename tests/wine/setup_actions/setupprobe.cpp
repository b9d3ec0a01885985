// Helper program of the setup-action tests, run under Wine.
//   setupprobe marker FILE [DELAY_MS [NAME]]
//                                       as a setup program: waits DELAY_MS, then appends its
//                                       command line, sfxname, current folder and whether
//                                       NAME exists there to FILE
//   setupprobe hold FILE SECONDS        keeps FILE open without any sharing, as a program
//                                       that uses it would
//   setupprobe link LNKFILE             prints a shortcut's target, arguments, working
//                                       folder, description and icon, one per line
//   setupprobe folder ID|temp           prints the path of a special shell folder, or the
//                                       temporary folder
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "setupprobe: %s: %s\n", what, detail);
  return 1;
}

int Marker(const char* file, DWORD delay, const char* name) {
  Sleep(delay);
  char value[MAX_PATH] = "";
  GetEnvironmentVariableA("sfxname", value, sizeof value);
  char current[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof current, current);
  FILE* out = std::fopen(file, "ab");
  if (out == nullptr) return Fail("cannot open", file);
  std::fprintf(out, "cmdline=%s\nsfxname=%s\ncwd=%s\n", GetCommandLineA(), value, current);
  if (name != nullptr) std::fprintf(out, "exists:%s=%d\n", name, GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES);
  std::fclose(out);
  return 0;
}

int Hold(const char* file, DWORD seconds) {
  HANDLE handle = CreateFileA(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail("cannot open", file);
  std::printf("holding\n");
  std::fflush(stdout);
  Sleep(seconds * 1000);
  CloseHandle(handle);
  return 0;
}

int Link(const char* file) {
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return Fail("no shell link object", file);
  IPersistFile* persist = nullptr;
  wchar_t wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, file, -1, wide, MAX_PATH);
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) ||
      FAILED(persist->Load(wide, STGM_READ)))
    return Fail("cannot load", file);
  char text[1024];
  int icon_index = 0;
  link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
  std::printf("target=%s\n", text);
  link->GetArguments(text, sizeof text);
  std::printf("arguments=%s\n", text);
  link->GetWorkingDirectory(text, sizeof text);
  std::printf("workdir=%s\n", text);
  link->GetDescription(text, sizeof text);
  std::printf("description=%s\n", text);
  link->GetIconLocation(text, sizeof text, &icon_index);
  std::printf("icon=%s,%d\n", text, icon_index);
  persist->Release();
  link->Release();
  CoUninitialize();
  return 0;
}

int PrintFolder(const char* id) {
  char path[MAX_PATH];
  if (std::string(id) == "temp") {
    if (GetTempPathA(sizeof path, path) == 0) return Fail("no temporary folder", "");
  } else if (!SHGetSpecialFolderPathA(nullptr, path, std::atoi(id), FALSE)) {
    return Fail("no special folder", id);
  }
  std::printf("%s\n", path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 2 ? argv[1] : "";
  if (command == "marker")
    return Marker(argv[2], argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0, argc > 4 ? argv[4] : nullptr);
  if (command == "hold" && argc > 3) return Hold(argv[2], std::strtoul(argv[3], nullptr, 10));
  if (command == "link") return Link(argv[2]);
  if (command == "folder") return PrintFolder(argv[2]);
  return Fail("usage", "setupprobe marker|hold|link|folder ...");
}
