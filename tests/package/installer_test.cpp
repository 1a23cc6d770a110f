// The installer built by tools/package.sh, run silently and interactively: installs, upgrades (of a
// running copy, of a program that can't be replaced), the installed tool running, uninstalls.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/version.h"
#include "tests/support/fenrik_process.h"
#include "tests/support/input.h"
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

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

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

// A file kept open by this test program without sharing writes or deletion, as a copy of the program
// that runs on keeps it: it can be neither replaced nor deleted.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { LetGo(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void LetGo() {
        if (held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

std::string WindowText(HWND window) {
    char text[512] = "";
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
    return text;
}

struct ChildSearch {
    const char* text;
    HWND found;
};

BOOL CALLBACK FindChildByText(HWND child, LPARAM search) {
    auto* s = reinterpret_cast<ChildSearch*>(search);
    if (!IsWindowVisible(child) || WindowText(child) != s->text) return TRUE;
    s->found = child;
    return FALSE;
}

// A visible control of the window, at any depth, that shows exactly `text`.
HWND ChildWithText(HWND window, const char* text) {
    ChildSearch search = {text, nullptr};
    EnumChildWindows(window, FindChildByText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The interactive installer's wizard, driven as a user drives it, and its message boxes.
class Wizard {
public:
    explicit Wizard(const std::string& commandLine) : process_(StartProgram(commandLine)) {}
    ~Wizard() {
        if (!process_) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
        CloseHandle(process_);
    }
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    // The wizard's window once its Next button (command 1) reads `button`, e.g. "&Installieren"; null if never.
    HWND WaitForPage(const char* button) const {
        HWND wizard = nullptr;
        WaitUntil(
            [&] {
                wizard = VisibleDialogOf(process_, nullptr, nullptr);
                return wizard && GetWindow(wizard, GW_OWNER) == nullptr && WindowText(GetDlgItem(wizard, 1)) == button;
            },
            20000);
        return wizard && WindowText(GetDlgItem(wizard, 1)) == button ? wizard : nullptr;
    }
    // A message box of the installer, owned by its wizard.
    HWND WaitForMessageBox(HWND wizard) const {
        HWND box = nullptr;
        WaitUntil([&] { return (box = VisibleDialogOf(process_, nullptr, wizard)) != nullptr; }, 20000);
        return box;
    }
    bool WaitForExit(DWORD* exitCode, DWORD milliseconds = 30000) const {
        const bool ended =
            WaitUntil([&] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }, milliseconds);
        GetExitCodeProcess(process_, exitCode);
        return ended;
    }

private:
    HANDLE process_;
};

// The texts of a window's static controls, one after the other.
std::string StaticTexts(HWND window) {
    std::string texts;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = "";
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") == 0) texts += WindowText(child);
    }
    return texts;
}

// Chooses a button with the command its click sends (see ChooseButton in the snip tests).
void Choose(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// The copy of the tool that runs now, if any.
HWND RunningCaptureWindow() { return FindWindowA("Fenrik.CaptureWnd", nullptr); }

// Whether a copy runs that has completed its start-up, started from `path`.
bool RunsStartedFrom(const std::string& path) {
    DWORD processId = 0;
    if (HWND window = RunningCaptureWindow()) GetWindowThreadProcessId(window, &processId);
    HANDLE process = processId ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId) : nullptr;
    if (!process) return false;
    char image[MAX_PATH] = "";
    DWORD size = MAX_PATH;
    const bool runs = StartedCaptureWindow(process) && QueryFullProcessImageNameA(process, 0, image, &size) &&
                      lstrcmpiA(image, path.c_str()) == 0;
    CloseHandle(process);
    return runs;
}

// Ends the running copy through its exit command, as its tray menu would.
void EndRunningFenrik() {
    DWORD processId = 0;
    if (HWND window = RunningCaptureWindow()) GetWindowThreadProcessId(window, &processId);
    HANDLE process = processId ? OpenProcess(SYNCHRONIZE, FALSE, processId) : nullptr;
    if (!process) return;
    PostMessageA(RunningCaptureWindow(), WM_COMMAND, ID_EXIT, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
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
    static DWORD SilentSetup(const std::string& arguments = "") {
        DWORD exitCode = 99;
        EXPECT_TRUE(RunToEnd("\"" + SetupPath() + "\" /S" + arguments, &exitCode));
        return exitCode;
    }
    // The uninstaller run where it is (no copy of itself in %TEMP%), so that its exit code is its work's.
    static DWORD SilentUninstallInPlace() {
        DWORD exitCode = 99;
        EXPECT_TRUE(RunToEnd("\"" + Uninstaller() + "\" /S _?=" + InstallDir(), &exitCode));
        return exitCode;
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

// An older version's install, as far as a test can tell it from the new one.
void MakeTheInstallOld() {
    ASSERT_TRUE(CopyFileA(BuiltProgramPath("clipboard_holder.exe").c_str(), InstalledExe().c_str(), FALSE));
    ASSERT_TRUE(WriteTestFile(Wide(InstallDir() + "\\README.txt"), "old"));
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", REG_SZ, "0.30", 5), ERROR_SUCCESS);
}
void ExpectTheOldInstallWhole() {
    EXPECT_EQ(FileBytes(InstalledExe()), FileBytes(BuiltProgramPath("clipboard_holder.exe")));
    EXPECT_EQ(FileBytes(InstallDir() + "\\README.txt"), std::vector<char>({'o', 'l', 'd'}));
    EXPECT_EQ(UninstallValue("DisplayVersion"), "0.30");
}

TEST_F(InstallerTest, ASilentUpgradeThatCannotReplaceTheProgramFailsAndChangesNothing) {
    MakeTheInstallOld();
    HeldFile program(InstalledExe());
    ASSERT_TRUE(program.held());
    EXPECT_NE(SilentSetup(), 0u);
    ExpectTheOldInstallWhole();

    program.LetGo();
    EXPECT_EQ(SilentSetup(), 0u);
    EXPECT_EQ(FileBytes(InstalledExe()), FileBytes(BuiltProgramPath("fenrik.exe")));
    EXPECT_EQ(UninstallValue("DisplayVersion"), FENRIK_VERSION_STRING);
}

// Interactive, the installer asks; Retry succeeds once the program is free, and the finish page's
// ticked "Fenrik jetzt starten" starts it.
TEST_F(InstallerTest, AnInteractiveUpgradeAsksUntilTheProgramCanBeReplacedAndStartsIt) {
    MakeTheInstallOld();
    HeldFile program(InstalledExe());
    ASSERT_TRUE(program.held());
    Wizard wizard("\"" + SetupPath() + "\"");
    HWND components = wizard.WaitForPage("&Weiter >");
    ASSERT_NE(components, nullptr);
    Choose(components, 1);  // the folder page is left out: the install is upgraded where it is
    for (bool free : {false, true}) {
        HWND box = wizard.WaitForMessageBox(components);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(GetDlgItem(box, IDRETRY), nullptr);
        EXPECT_NE(GetDlgItem(box, IDCANCEL), nullptr);
        EXPECT_EQ(StaticTexts(box).rfind(InstalledExe() + " ", 0), 0u) << "names the program: " << StaticTexts(box);
        if (!free) ExpectTheOldInstallWhole();
        if (free) program.LetGo();
        Choose(box, IDRETRY);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    }
    HWND finish = wizard.WaitForPage("&Fertigstellen");
    ASSERT_NE(finish, nullptr);
    HWND run = ChildWithText(finish, "Fenrik jetzt starten");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(SendMessageA(run, BM_GETCHECK, 0, 0), BST_CHECKED);
    Choose(finish, 1);
    DWORD exitCode = 99;
    ASSERT_TRUE(wizard.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(FileBytes(InstalledExe()), FileBytes(BuiltProgramPath("fenrik.exe")));
    EXPECT_EQ(UninstallValue("DisplayVersion"), FENRIK_VERSION_STRING);
    EXPECT_TRUE(WaitUntil([] { return RunsStartedFrom(InstalledExe()); })) << "the ticked box starts it";
    EndRunningFenrik();
}

TEST_F(InstallerTest, AnUninstallThatCannotRemoveTheProgramFailsAndRemovesNothing) {
    HeldFile program(InstalledExe());
    ASSERT_TRUE(program.held());
    EXPECT_NE(SilentUninstallInPlace(), 0u);
    Uninstall();  // as a user runs it: it hands the work to a copy of itself, whose exit code is lost
    EXPECT_TRUE(FileExists(InstalledExe()));
    EXPECT_TRUE(FileExists(Uninstaller()));
    EXPECT_TRUE(UninstallKeyExists());
    EXPECT_TRUE(FileExists(StartMenuFolder() + "\\Fenrik.lnk"));
    EXPECT_TRUE(FileExists(AutostartLink()));
    program.LetGo();
    Uninstall();
    EXPECT_FALSE(FileExists(InstallDir()));
    EXPECT_FALSE(UninstallKeyExists());
}

// Interactive, the uninstaller asks; Cancel leaves the install whole.
TEST_F(InstallerTest, AnInteractiveUninstallThatCannotRemoveTheProgramAsksAndCancelRemovesNothing) {
    HeldFile program(InstalledExe());
    ASSERT_TRUE(program.held());
    Wizard wizard("\"" + Uninstaller() + "\" _?=" + InstallDir());
    HWND confirm = wizard.WaitForPage("&Deinstallieren");
    ASSERT_NE(confirm, nullptr);
    Choose(confirm, 1);
    HWND box = wizard.WaitForMessageBox(confirm);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(StaticTexts(box).rfind(InstalledExe() + " ", 0), 0u) << "names the program: " << StaticTexts(box);
    EXPECT_NE(GetDlgItem(box, IDRETRY), nullptr);
    Choose(box, IDCANCEL);
    HWND ended = wizard.WaitForPage("&Beenden");
    ASSERT_NE(ended, nullptr) << "the wizard's last page, after the abort";
    // After the abort only "Abbrechen" is enabled: it closes the wizard. On a busy machine the page
    // may show its buttons before it takes their commands, so the press is repeated until it does.
    DWORD exitCode = 0;
    ASSERT_TRUE(WaitUntil([&] {
        Choose(ended, IDCANCEL);
        return wizard.WaitForExit(&exitCode, 1000);
    }, 30000));
    EXPECT_NE(exitCode, 0u);
    EXPECT_TRUE(FileExists(InstalledExe()));
    EXPECT_TRUE(UninstallKeyExists());
    EXPECT_TRUE(FileExists(StartMenuFolder() + "\\Fenrik.lnk"));
    EXPECT_TRUE(FileExists(AutostartLink()));
}

TEST_F(InstallerTest, AnInstallIntoAnotherFolderUpgradesTheInstallWhereItIs) {
    const std::string elsewhere = ShellFolder(CSIDL_WINDOWS).substr(0, 3) + "FenrikElsewhere";
    EXPECT_EQ(SilentSetup(" /D=" + elsewhere), 0u);
    EXPECT_FALSE(FileExists(elsewhere));
    EXPECT_EQ(UninstallValue("InstallLocation"), InstallDir());
    EXPECT_EQ(FileBytes(InstalledExe()), FileBytes(BuiltProgramPath("fenrik.exe")));
}

// Reinstalled with "Mit Windows starten" unticked, the autostart entry of the first install goes, and
// a later upgrade keeps it so.
TEST_F(InstallerTest, AutostartUntickedRemovesTheEarlierEntry) {
    ASSERT_TRUE(FileExists(AutostartLink()));
    Wizard wizard("\"" + SetupPath() + "\"");
    HWND components = wizard.WaitForPage("&Weiter >");
    ASSERT_NE(components, nullptr);
    HWND tree = FindWindowExA(FindWindowExA(components, nullptr, "#32770", nullptr), nullptr, "SysTreeView32", nullptr);
    ASSERT_NE(tree, nullptr);
    const auto first = static_cast<LPARAM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    const auto autostart = static_cast<LPARAM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, first));
    ASSERT_NE(autostart, 0);
    auto ticked = [&] { return (SendMessageA(tree, TVM_GETITEMSTATE, autostart, TVIS_STATEIMAGEMASK) >> 12) == 2; };
    ASSERT_TRUE(ticked()) << "preselected";
    // A click on the entry's box, at the left of its line (the second).
    POINT box = {8, static_cast<int>(SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0)) * 3 / 2};
    ClientToScreen(tree, &box);
    ASSERT_TRUE(XClick(box.x, box.y));
    ASSERT_TRUE(WaitUntil([&] { return !ticked(); }));
    Choose(components, 1);
    HWND finish = wizard.WaitForPage("&Fertigstellen");
    ASSERT_NE(finish, nullptr);
    HWND run = ChildWithText(finish, "Fenrik jetzt starten");
    ASSERT_NE(run, nullptr);
    RECT check;
    GetWindowRect(run, &check);
    ASSERT_TRUE(XClick(check.left + 6, (check.top + check.bottom) / 2));  // unticked: not started
    ASSERT_TRUE(WaitUntil([&] { return SendMessageA(run, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
    Choose(finish, 1);
    DWORD exitCode = 99;
    ASSERT_TRUE(wizard.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(FileExists(AutostartLink()));
    EXPECT_TRUE(FileExists(StartMenuFolder() + "\\Fenrik.lnk"));
    Sleep(500);
    EXPECT_EQ(RunningCaptureWindow(), nullptr) << "not started";
    EXPECT_EQ(SilentSetup(), 0u);
    EXPECT_FALSE(FileExists(AutostartLink())) << "an upgrade keeps the choice";
}

// A silent upgrade ends the running copy and starts the new program in its place.
TEST_F(InstallerTest, ASilentUpgradeOfARunningCopyLeavesTheNewProgramRunning) {
    FenrikProcess old(InstalledExe());
    ASSERT_TRUE(old.Start());
    EXPECT_EQ(SilentSetup(), 0u);
    DWORD exitCode = 1;
    ASSERT_TRUE(old.WaitForExit(5000, &exitCode));
    EXPECT_EQ(exitCode, 0u) << "ended through its exit command";
    EXPECT_TRUE(WaitUntil([] { return RunsStartedFrom(InstalledExe()); })) << "started again";
    EndRunningFenrik();
}

// An upgrade that can't replace the program (here held open by this test, once the running copy has
// ended) leaves the old program running, as it found it.
TEST_F(InstallerTest, ASilentUpgradeThatFailsStartsTheCopyItEndedAgain) {
    FenrikProcess old(InstalledExe());
    ASSERT_TRUE(old.Start());
    HeldFile program(InstalledExe());
    ASSERT_TRUE(program.held());
    EXPECT_NE(SilentSetup(), 0u);
    ASSERT_TRUE(old.WaitForExit(5000)) << "ended for the upgrade";
    EXPECT_TRUE(WaitUntil([] { return RunsStartedFrom(InstalledExe()); })) << "running again";
    EndRunningFenrik();
}

// The snippets' temporary pictures go, and no other file; the folders the install made above its own
// go when empty, and one that was there before stays.
TEST_F(InstallerTest, AnUninstallRemovesTheTemporaryPicturesAndTheFoldersTheInstallMade) {
    Uninstall();
    const std::string root = ShellFolder(CSIDL_WINDOWS).substr(0, 3);
    const std::string made = root + "FenrikMade", existing = root + "FenrikExisting";
    ASSERT_TRUE(CreateDirectoryA(existing.c_str(), nullptr));
    const std::string temp = TemporaryFolder();
    const char* const pictures[] = {"Fenrik0001.jpg", "Fenrik0016.jpg"};
    const char* const others[] = {"Fenrik0017.jpg", "Fenrik0001.png", "Fenrik0001.jpg.txt", "Bild0001.jpg"};
    for (const std::string& parent : {made + "\\Werkzeuge", existing}) {
        SCOPED_TRACE(parent);
        for (const char* name : pictures) ASSERT_TRUE(WriteTestFile(Wide(temp + name), "x"));
        for (const char* name : others) ASSERT_TRUE(WriteTestFile(Wide(temp + name), "x"));
        ASSERT_EQ(SilentSetup(" /D=" + parent + "\\Fenrik"), 0u);
        ASSERT_TRUE(FileExists(parent + "\\Fenrik\\uninstall.exe"));
        DWORD exitCode = 1, processId = 0;
        ASSERT_TRUE(RunToEnd("\"" + parent + "\\Fenrik\\uninstall.exe\" /S", &exitCode, &processId));
        WaitForChildren(processId);
        EXPECT_FALSE(FileExists(parent + "\\Fenrik"));
        for (const char* name : pictures) EXPECT_FALSE(FileExists(temp + name)) << name;
        for (const char* name : others) {
            EXPECT_TRUE(FileExists(temp + name)) << name;
            DeleteFileA((temp + name).c_str());
        }
    }
    EXPECT_FALSE(FileExists(made)) << "made by the install, empty now";
    EXPECT_TRUE(FileExists(existing)) << "there before the install";
    RemoveDirectoryA(existing.c_str());
}

}  // namespace
