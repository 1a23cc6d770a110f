// The address search on real window trees, and the address test on real files and directories.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "capture/selection_base.h"
#include "output/source_address.h"
#include "tests/support/address_window_process.h"
#include "tests/support/images.h"
#include "tests/support/import_hook.h"
#include "tests/support/paths.h"
#include "tests/support/pattern_window.h"

namespace {

// What the search finds from `target`, or "(none)".
std::wstring FindFrom(HWND target) {
    FixedSelection selection;
    selection.targetWindow = target;
    wchar_t buffer[kSourceAddressCapacity];
    // A filled buffer makes a missing terminator or a partly written address show up in the
    // result; zeroed memory would hide it.
    std::fill(buffer, buffer + kSourceAddressCapacity, L'x');
    return selection.FindSourceAddress(buffer, kSourceAddressCapacity) ? std::wstring(buffer) : L"(none)";
}

const char kPlainClass[] = "FenrikTest.Plain";
// A class whose name merely contains "edit": its text must not count.
const char kEditBoxClass[] = "EditBox";

// Builds window trees of this thread; every top window is destroyed with the test.
class WindowTreeTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {kPlainClass, kEditBoxClass}) RegisterPlainWindowClass(name);
    }
    void TearDown() override {
        // Goes backwards so that an owned pop-up is destroyed before its owner. Destroying a
        // window takes its children and owned windows with it, and a test may already have
        // destroyed one, hence the IsWindow check.
        for (auto it = tops_.rbegin(); it != tops_.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
    }

    HWND Top(HWND owner = nullptr, DWORD style = WS_OVERLAPPEDWINDOW) {
        HWND window = CreateWindowExA(0, kPlainClass, "", style, 0, 0, 300, 200, owner, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        tops_.push_back(window);
        return window;
    }
    static HWND Child(HWND parent, const char* className, const char* text = "") {
        // The children belong to the test's own thread, so messages sent to them from this thread
        // call their window procedure directly and no message loop is needed.
        return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    static HWND Container(HWND parent) { return Child(parent, kPlainClass); }
    static HWND Edit(HWND parent, const char* text) { return Child(parent, "edit", text); }
    // Stacks siblings so that the first lies at the top of the z-order.
    static void Stack(std::initializer_list<HWND> siblings) {
        // Each window goes below those moved before it: for {a, b, c} the last move puts c under
        // b, which is already under a.
        for (HWND window : siblings)
            SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    std::vector<HWND> tops_;
};

// The search goes level by level through the whole tree, although it starts at the deep edit: the
// shallow address lies two levels below the top window, the deep one four at most and three here.
// The decoy and the plain text lie one level down and are passed over.
TEST_F(WindowTreeTest, ShallowerAddressEditWinsOverDeeperOne) {
    HWND top = Top();
    HWND decoy = Child(top, kEditBoxClass, "http://decoy.example/");
    HWND text = Edit(top, "no address");
    HWND deepBranch = Container(top);
    HWND shallowBranch = Container(top);
    HWND deepEdit = Edit(Container(deepBranch), "http://deep.example/");
    Edit(shallowBranch, "http://shallow.example/");
    Stack({decoy, text, deepBranch, shallowBranch});
    // Confirms that Stack took effect; without that order the test would not show that the decoy
    // is passed over first.
    ASSERT_EQ(GetWindow(top, GW_CHILD), decoy);
    // Depth first would reach the deep edit before the shallow one.
    EXPECT_EQ(FindFrom(deepEdit), L"http://shallow.example/");
}

TEST_F(WindowTreeTest, SiblingsAndTheirSubtreesAreSearchedFromTheTopOfTheZOrderDown) {
    HWND top = Top();
    HWND one = Edit(top, "http://one.example/");
    HWND two = Edit(top, "ftp://two.example/");
    Stack({one, two});
    EXPECT_EQ(FindFrom(top), L"http://one.example/");
    Stack({two, one});
    EXPECT_EQ(FindFrom(top), L"ftp://two.example/");

    HWND otherTop = Top();
    HWND first = Container(otherTop), second = Container(otherTop);
    Edit(first, "https://first.example/");
    Edit(second, "https://second.example/");
    Stack({first, second});
    EXPECT_EQ(FindFrom(otherTop), L"https://first.example/");
    Stack({second, first});
    EXPECT_EQ(FindFrom(otherTop), L"https://second.example/");
}

TEST_F(WindowTreeTest, ClimbsThroughParentsAndTheOwnerOfAPopUp) {
    HWND owner = Top();
    Edit(owner, "http://owner.example/");
    HWND popUp = Top(owner, WS_POPUP);
    Edit(popUp, "no address");
    // The press lies two containers deep in the pop-up, whose tree holds no address, so the climb
    // has to go on from the pop-up to its owner.
    HWND pressed = Container(Container(popUp));
    EXPECT_EQ(FindFrom(pressed), L"http://owner.example/");
}

TEST_F(WindowTreeTest, FindsTheEditPressedOnButNeverTestsTheTopWindow) {
    HWND top = Top();
    HWND edit = Edit(Container(top), "http://pressed.example/");
    EXPECT_EQ(FindFrom(edit), L"http://pressed.example/");

    // Here the top window is itself an edit with an address and has no children. The result is
    // still none, because only windows below the top one are tested.
    HWND topEdit = CreateWindowExA(0, "edit", "http://top.example/", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    tops_.push_back(topEdit);
    EXPECT_EQ(FindFrom(topEdit), L"(none)");
}

TEST_F(WindowTreeTest, SkipsAnEditWhoseTextDoesNotFitTheBuffer) {
    struct Case {
        size_t length;
        bool longTextFound;
    };
    // 1023 characters and the terminator take 1024 places and fit; one more character does not.
    // The long edit is then passed over whole, not cut short, and the search goes on to its lower
    // sibling.
    const Case cases[] = {{1023, true}, {1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string longText = "http://" + std::string(c.length - 7, 'a');
        HWND top = Top();
        HWND longEdit = Edit(top, longText.c_str());
        HWND shortEdit = Edit(top, "http://short.example/");
        Stack({longEdit, shortEdit});
        EXPECT_EQ(FindFrom(top),
                  c.longTextFound ? std::wstring(longText.begin(), longText.end()) : L"http://short.example/");
    }
}

TEST_F(WindowTreeTest, WindowsBeyondThirtyOneWaitingOnesAreNotSearched) {
    struct Case {
        int branches;
        int branchWithAddress;  // counted from 1 at the top of the z-order
        const wchar_t* expected;
    };
    // With 32 branches the lowest one finds no place among the waiting windows, so its address
    // stays unfound. The third row shows that only that branch is lost: the address in the 31st is
    // still reached.
    const Case cases[] = {
        {31, 31, L"http://branch.example/"}, {32, 32, L"(none)"}, {32, 31, L"http://branch.example/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.branches << " branches, address in " << c.branchWithAddress);
        HWND top = Top();
        for (int i = 1; i <= c.branches; ++i) {
            HWND branch = Container(top);
            // Sending each new branch to the bottom makes i its place counted from the top.
            SetWindowPos(branch, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (i == c.branchWithAddress) {
                Edit(branch, "http://branch.example/");
            } else {
                Container(branch);
            }
        }
        EXPECT_EQ(FindFrom(top), c.expected);
    }
}

TEST_F(WindowTreeTest, NoTargetOrADestroyedOneGivesNoAddress) {
    EXPECT_EQ(FindFrom(nullptr), L"(none)");
    HWND top = Top();
    HWND edit = Edit(top, "http://gone.example/");
    DestroyWindow(top);
    EXPECT_EQ(FindFrom(edit), L"(none)");
    EXPECT_EQ(FindFrom(top), L"(none)");
}

// A top window whose first edit controls belong to a thread of their own that stops answering.
// The window is made and ended by that thread; the last edit belongs to the test's thread and answers.
class HungEdits {
public:
    // The thread builds the window and the hung edits, ready_ reports them, this thread adds its
    // own edit while the other still answers, and only then does hang_ stop it. All three events
    // must exist before the thread starts; the member initializer of done_ runs before this body.
    explicit HungEdits(int count) : count_(count) {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        hang_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(ready_, 5000);
        // WS_EX_NOPARENTNOTIFY keeps the edit from sending WM_PARENTNOTIFY to its parent on the
        // other thread. When the destructor runs, that parent no longer answers, and the message
        // would hold up DestroyWindow.
        answering_ = CreateWindowExA(WS_EX_NOPARENTNOTIFY, "edit", "http://answering.example/", WS_CHILD | WS_VISIBLE,
                                     0, 0, 100, 20, top_, nullptr, GetModuleHandleA(nullptr), nullptr);
        // Puts the answering edit behind the hung ones in the z-order, so the search meets those
        // first.
        SetWindowPos(answering_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetEvent(hang_);
    }
    ~HungEdits() {
        // Only the thread that created a window can destroy it, so each thread removes its own.
        // The handles are closed last because the other thread still waits on done_.
        DestroyWindow(answering_);
        SetEvent(done_);
        WaitForSingleObject(thread_, 20000);
        for (HANDLE handle : {thread_, ready_, hang_, done_}) CloseHandle(handle);
    }
    HWND answering() const { return answering_; }

private:
    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<HungEdits*>(parameter);
        self->top_ = CreateWindowExA(0, "static", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
        for (int i = 0; i < self->count_; ++i)
            CreateWindowExA(0, "edit", "http://hung.example/", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, self->top_,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
        SetEvent(self->ready_);
        // Answers while the test adds its edit, then hangs until the test is over.
        while (MsgWaitForMultipleObjects(1, &self->hang_, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            // The wait reports new input only, so the queue is emptied before waiting again.
            // PeekMessageA also delivers messages sent by the test's thread, which lets its calls
            // on these windows return.
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        }
        // This wait handles no messages, so what is sent to the windows of this thread goes
        // unanswered.
        WaitForSingleObject(self->done_, 20000);
        DestroyWindow(self->top_);
        return 0;
    }

    int count_;
    HWND top_ = nullptr;
    HWND answering_ = nullptr;
    HANDLE ready_, hang_, thread_;
    HANDLE done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

TEST(SourceAddressTest, SearchGivesUpAfterAboutASecondOfWindowsThatDoNotAnswer) {
    // Each hung edit costs one query time-out (300 ms): one leaves time for the answering edit
    // behind it, six use up the whole search.
    const struct {
        int hung;
        const wchar_t* found;
    } cases[] = {{1, L"http://answering.example/"}, {6, L"(none)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hung << " hung edit controls first");
        HungEdits tree(c.hung);
        EXPECT_EQ(FindFrom(tree.answering()), c.found);
    }
}

TEST(SourceAddressTest, LooksLikeAddress) {
    const std::string directory = TemporaryFolder();
    const std::string file = directory + "FenrikAddressTest.txt";
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);

    struct Case {
        std::string text;
        bool expected;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/", true},
        {"ftp://example.com/", true},
        {"HTTP://example.com/", false},
        {"Https://example.com/", false},
        {" http://example.com/", false},
        {"www.example.com", false},
        {file, true},
        {directory, true},
        // Only a path from a drive's root: a relative one would name what lies in the tool's
        // current directory, whatever the other program meant.
        {".", false},
        {"FenrikAddressTest.txt", false},
        {directory.substr(0, 2) + directory.substr(3), false},  // drive-relative, "C:users\..."
        {directory.substr(2), false},                           // root-relative, "\users\..."
        {directory.substr(0, 2) + "/" + directory.substr(3), false},
        {std::string(1, static_cast<char>(directory[0] | 0x20)) + directory.substr(1), true},  // "c:\..."
        {directory + "FenrikMissing.txt", false},
        {"\\\\fenrik-test-server\\share\\file.txt", false},
        {"//fenrik-test-server/share", false},
        // These name the existing directory through the device namespace: no address all the same.
        {"\\\\?\\" + directory, false},
        {"\\??\\" + directory, false},
        {"\\\\.\\C:\\", false},
        {"", false},
    };
    // With the current directory where the file is, the relative names find it: they must not count.
    char previous[MAX_PATH] = {};
    // The current directory belongs to the whole process, so it is put back after the loop for the
    // tests that follow.
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(directory.c_str()));
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeAddress(std::wstring(c.text.begin(), c.text.end()).c_str()), c.expected)
            << '"' << c.text << '"';
    SetCurrentDirectoryA(previous);
    DeleteFileA(file.c_str());
}

// The texts whose attributes the address test asks the system for.
std::vector<std::wstring> probed;
// The replacement must keep the system function's signature and cannot be handed the hook, so it
// reaches the original through this global.
ImportHook* attributesHook = nullptr;

DWORD WINAPI RecordAttributesQuery(LPCWSTR path) {
    probed.push_back(path);
    return attributesHook->original<decltype(&GetFileAttributesW)>()(path);
}

// Drive Y: is a network drive; the others are what the system says.
ImportHook* driveTypeHook = nullptr;
// Stands in for a network drive the machine need not have; both letter cases count, since the
// table uses Y: and y:.
UINT WINAPI NetworkDriveY(LPCWSTR root) {
    if (root[0] == L'Y' || root[0] == L'y') return DRIVE_REMOTE;
    return driveTypeHook->original<decltype(&GetDriveTypeW)>()(root);
}

TEST(SourceAddressTest, OnlyAFullyQualifiedLocalPathIsProbed) {
    ImportHook hook("kernel32.dll", "GetFileAttributesW", reinterpret_cast<void*>(RecordAttributesQuery));
    ASSERT_TRUE(hook.installed());
    attributesHook = &hook;
    ImportHook driveHook("kernel32.dll", "GetDriveTypeW", reinterpret_cast<void*>(NetworkDriveY));
    ASSERT_TRUE(driveHook.installed());
    driveTypeHook = &driveHook;
    probed.clear();
    const struct {
        const wchar_t* text;
        bool probed;
    } cases[] = {
        {L"Desktop", false},
        {L"Bericht 2026.12.18", false},
        {L"\\\\fenrik-test-server\\share\\file.txt", false},
        {L"\\\\fenrik-test-server", false},
        {L"//fenrik-test-server/share", false},
        {L"\\\\?\\UNC\\fenrik-test-server\\share", false},
        {L"\\\\.\\pipe\\fenrik", false},
        {L"\\??\\C:\\", false},
        {L"\\Windows", false},
        {L"C:Windows", false},
        {L"1:\\x", false},
        {L"http://example.com/", false},
        {L"Y:\\Projekte\\Bericht.txt", false},
        {L"y:\\", false},
        {L"C:\\Windows", true},
        {L"z:\\", true},
    };
    for (const auto& c : cases) {
        LooksLikeAddress(c.text);
        EXPECT_EQ(!probed.empty(), c.probed) << '"' << std::string(c.text, c.text + std::wcslen(c.text)) << '"';
        if (!probed.empty()) {
            EXPECT_EQ(probed[0], c.text);
        }
        probed.clear();
    }
    // The hooks are locals of this test, so the globals must not keep their addresses after it.
    attributesHook = nullptr;
    driveTypeHook = nullptr;
}

TEST(SourceAddressTest, AHungProgramGivesNoLinkAndDoesNotHoldUpTheCopy) {
    AddressWindowProcess hung;
    ASSERT_TRUE(hung.Start(AddressWindowProcess::Hang, 700, 100, 300, 120, L"http://hung.example/"));
    DWORD_PTR length = 0;
    ASSERT_FALSE(SendMessageTimeoutW(hung.edit(), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 200, &length))
        << "the helper must not answer";

    HWND clipboardOwner =
        CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // EmptyClipboard makes the window passed here the clipboard owner; with a null window, the
    // later SetClipboardData would fail.
    ASSERT_TRUE(OpenClipboard(clipboardOwner));
    EmptyClipboard();
    FixedSelection selection;
    selection.targetWindow = hung.edit();
    const DWORD start = GetTickCount();
    // The fragment is built within the measured time, so a wait for the hung edit counts.
    // SetClipboardData hands the memory over to the system, so it is not freed here.
    SetClipboardData(RegisterClipboardFormatA("HTML Format"), selection.MakeHtmlFragment(L"C:\\Temp\\Fenrik0001.jpg"));
    // Unsigned subtraction gives the right span even if the tick count wraps around to zero in
    // between.
    const DWORD elapsed = GetTickCount() - start;
    CloseClipboard();
    // A guard against a copy that waits for the hung program, not a measure of speed.
    EXPECT_LT(elapsed, 3000u);

    ASSERT_TRUE(OpenClipboard(clipboardOwner));
    HANDLE data = GetClipboardData(RegisterClipboardFormatA("HTML Format"));
    ASSERT_NE(data, nullptr);
    // The handle still belongs to the clipboard, so the text is copied before closing and the
    // handle is not freed.
    const std::string text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
    CloseClipboard();
    DestroyWindow(clipboardOwner);
    // The image has to survive without its link, and the backslashes of its path become forward
    // slashes.
    EXPECT_EQ(text.find("<a "), std::string::npos) << text;
    EXPECT_NE(text.find("<img src=\"file:///C:/Temp/Fenrik0001.jpg\">"), std::string::npos) << text;
}

}  // namespace
