// The installer built by tools/package.sh: silent install, the installed tool running, silent uninstall.
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/version.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/paths.h"
#include "tests/support/registry.h"

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fenrik";

std::string FullPath(const std::string& path) {
    char full[MAX_PATH] = "";
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string SetupPath() {
    return FullPath(BuiltProgramPath("..\\packages\\fenrik-" FENRIK_VERSION_STRING "-win32-setup.exe"));
}
std::string InstallDir() { return ShellFolder(CSIDL_PROGRAM_FILES) + "\\Fenrik"; }
std::string InstalledExe() { return InstallDir() + "\\fenrik.exe"; }
std::string Uninstaller() { return InstallDir() + "\\uninstall.exe"; }
std::string StartMenuFolder() { return ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Fenrik"; }
std::string AutostartLink() { return ShellFolder(CSIDL_COMMON_STARTUP) + "\\Fenrik.lnk"; }

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string LinkTarget(const std::string& linkPath) {
    std::string target;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        std::wstring widePath(linkPath.begin(), linkPath.end());
        char path[MAX_PATH] = "";
        if (SUCCEEDED(file->Load(widePath.c_str(), STGM_READ)) && SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    link->Release();
    return target;
}

bool UninstallKeyExists() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::string UninstallValue(const char* name) {
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    RegGetValueA(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

// A string of the version resource, in the first language it lists.
std::string VersionResourceString(const std::string& path, const char* name) {
    std::vector<char> block(GetFileVersionInfoSizeA(path.c_str(), nullptr));
    if (block.empty() || !GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()))
        return "";
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 4)
        return "";
    char query[64];
    wsprintfA(query, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
    char* value = nullptr;
    if (!VerQueryValueA(block.data(), query, reinterpret_cast<void**>(&value), &length)) return "";
    return value;
}

// Runs a program to its end and gives its exit code and process id.
bool RunToEnd(const std::string& commandLine, DWORD* exitCode, DWORD* processId = nullptr) {
    HANDLE process = StartProgram(commandLine, processId);
    if (!process) return false;
    const bool ended = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
    GetExitCodeProcess(process, exitCode);
    CloseHandle(process);
    return ended;
}

// An NSIS uninstaller copies itself to %TEMP% and ends at once, leaving the work to that copy: the
// uninstall is done when the processes it started have ended.
void WaitForChildren(DWORD parentId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parentId) continue;
        HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!child) continue;
        WaitForSingleObject(child, 60000);
        CloseHandle(child);
    }
    CloseHandle(snapshot);
}

class InstallerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Wine mirrors every new shortcut in the start menu into the host's desktop menus with its
        // winemenubuilder; switched off in the test prefix (an empty override disables the program),
        // so the installs keep to the prefix. Windows has no such key and nothing reads it there.
        RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", "winemenubuilder.exe", REG_SZ, "", 1);
        CoInitialize(nullptr);
    }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override {
        ASSERT_TRUE(FileExists(SetupPath())) << SetupPath() << " is missing: tools/package.sh builds it";
        DWORD exitCode = 1;
        ASSERT_TRUE(RunToEnd("\"" + SetupPath() + "\" /S", &exitCode));
        ASSERT_EQ(exitCode, 0u);
    }
    void TearDown() override {
        if (FileExists(Uninstaller())) Uninstall();
    }

    static void Uninstall() {
        DWORD exitCode = 1, processId = 0;
        ASSERT_TRUE(RunToEnd("\"" + Uninstaller() + "\" /S", &exitCode, &processId));
        EXPECT_EQ(exitCode, 0u);
        WaitForChildren(processId);
    }
};

TEST_F(InstallerTest, SilentInstallPutsTheProgramAndItsEntriesInPlace) {
    EXPECT_EQ(FileBytes(InstalledExe()), FileBytes(BuiltProgramPath("fenrik.exe")));
    EXPECT_EQ(FileBytes(InstallDir() + "\\README.txt"), FileBytes(BuiltProgramPath("..\\packaging\\README.txt")));
    EXPECT_TRUE(FileExists(Uninstaller()));
    EXPECT_STRCASEEQ(LinkTarget(StartMenuFolder() + "\\Fenrik.lnk").c_str(), InstalledExe().c_str());
    EXPECT_STRCASEEQ(LinkTarget(AutostartLink()).c_str(), InstalledExe().c_str()) << "autostart is preselected";

    EXPECT_EQ(UninstallValue("DisplayName"), "Fenrik");
    EXPECT_EQ(UninstallValue("DisplayVersion"), FENRIK_VERSION_STRING);
    EXPECT_EQ(UninstallValue("UninstallString"), "\"" + Uninstaller() + "\"");
    EXPECT_EQ(UninstallValue("QuietUninstallString"), "\"" + Uninstaller() + "\" /S");
}

TEST_F(InstallerTest, SetupAndProgramCarryTheProjectVersion) {
    for (const std::string& file : {SetupPath(), InstalledExe()}) {
        EXPECT_EQ(VersionResourceString(file, "ProductVersion"), FENRIK_VERSION_STRING) << file;
        EXPECT_EQ(VersionResourceString(file, "FileVersion"), FENRIK_VERSION_STRING) << file;
    }
}

TEST_F(InstallerTest, InstalledProgramStartsAndEnds) {
    FenrikProcess fenrik(InstalledExe());
    ASSERT_TRUE(fenrik.Start()) << "no capture window of the installed program";
    char image[MAX_PATH] = "";
    DWORD size = MAX_PATH;
    QueryFullProcessImageNameA(fenrik.process(), 0, image, &size);
    EXPECT_STRCASEEQ(image, InstalledExe().c_str());
    DWORD exitCode = 1;
    EXPECT_TRUE(fenrik.Exit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(InstallerTest, SilentUninstallLeavesOnlyTheSettings) {
    WriteDwordValue("PenWidth", 7);
    Uninstall();
    EXPECT_FALSE(FileExists(InstallDir()));
    EXPECT_FALSE(FileExists(StartMenuFolder()));
    EXPECT_FALSE(FileExists(AutostartLink()));
    EXPECT_FALSE(UninstallKeyExists());
    EXPECT_EQ(ReadDwordValue("PenWidth"), 7u);
    DeleteSettingsKey();
}

TEST_F(InstallerTest, SilentUninstallEndsARunningFenrikFirst) {
    FenrikProcess fenrik(InstalledExe());
    ASSERT_TRUE(fenrik.Start());
    Uninstall();
    DWORD exitCode = 1;
    ASSERT_TRUE(fenrik.WaitForExit(0, &exitCode)) << "still running after the uninstall";
    EXPECT_EQ(exitCode, 0u) << "ended through its exit command";
    EXPECT_FALSE(FileExists(InstallDir()));
}

}  // namespace
