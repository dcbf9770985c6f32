/*
 * Drives a running TezMain from the test process. CHost copies the program and its plugins into a
 * scratch folder, starts it there, and waits for its main window and its ready message. Commands
 * reach the host in one of two ways. Sent messages return once the host has handled them. Posted
 * messages are used when the command opens a modal dialog that a later call answers. Queries that
 * pass struct pointers to list views, tree views or the status bar go through Remote, a block
 * allocated in the host's memory that is filled and read back with the process memory calls, while
 * WaitFor polling ties the steps together.
 */
#include "HostDriver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <ctype.h>
#include <stdio.h>

#include "platform/CodePage.h"
#include "tests/support/TestFiles.h"

// Each UTF-16 unit becomes one code page 1251 byte, and a unit the conversion rejects becomes '?'.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        char16_t one[2] = {static_cast<char16_t>(c), 0};
        char byte[2];
        out += platform::Cp1251FromUtf16(one, byte, sizeof byte) ? byte[0] : '?';
    }
    return out;
}

// The wide string is copied unit by unit, which is exact because wchar_t is 16 bits on Windows.
std::wstring Wide(const std::string& text) {
    std::u16string wide = platform::Utf16FromCp1251(text.c_str());
    return std::wstring(wide.begin(), wide.end());
}

// Polls every 20 ms and checks once more at the deadline. The condition always runs at least once,
// so a zero timeout is a single check, and 300000 ms allows up to 15001 checks.
bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    for (int waited = 0;; waited += 20) {
        if (condition()) return true;
        if (waited >= milliseconds) return false;
        Sleep(20);
    }
}

namespace {

bool CopyFile(const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes;
    return ReadBytes(from, &bytes) && WriteBytes(to, bytes);
}

// Context for FindTopLevel: the matching window is stored in Found, which stays null when none
// matches.
struct Search {
    DWORD Process;
    const wchar_t* Class;
    std::wstring Title;
    bool AnyTitle;
    HWND Found;
};

// Skips windows of other processes, hidden windows and other classes. With AnyTitle unset, the
// caption must match exactly. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindTopLevel(HWND window, LPARAM context) {
    Search* search = reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->Process || !IsWindowVisible(window)) return TRUE;
    wchar_t name[64];
    if (!GetClassNameW(window, name, 64) || lstrcmpW(name, search->Class) != 0) return TRUE;
    wchar_t title[256] = L"";
    GetWindowTextW(window, title, 256);
    if (!search->AnyTitle && search->Title != title) return TRUE;
    search->Found = window;
    return FALSE;
}

// An empty title means any caption, so the first visible window of that class in the process is
// returned.
HWND TopLevel(DWORD process, const wchar_t* className, const std::string& title) {
    Search search = {process, className, Wide(title), title.empty(), nullptr};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

struct PageSearch {
    PageId Page;
    HWND Found;
};

bool IsClass(HWND window, const wchar_t* className) {
    wchar_t name[64];
    return window && GetClassNameW(window, name, 64) && lstrcmpW(name, className) == 0;
}

// Pages are told apart by a control that only they have.
bool IsPage(HWND dialog, PageId page) {
    switch (page) {
        case PageId::Panel:
            return GetDlgItem(dialog, 1105) != nullptr;
        case PageId::Select:
            return GetDlgItem(dialog, 1062) != nullptr;
        case PageId::List:
            // The Select page is recognized by 1062, so requiring 1062 to be absent keeps the
            // Select page from being taken for the List page.
            return IsClass(GetDlgItem(dialog, 1065), WC_LISTVIEWW) &&
                   GetDlgItem(dialog, 1062) == nullptr;
        case PageId::History:
            return GetDlgItem(dialog, 1066) != nullptr;
        case PageId::Extract:
            return GetDlgItem(dialog, 1070) != nullptr;
        case PageId::View:
            return IsClass(GetDlgItem(dialog, 1104), WC_LISTVIEWW);
        case PageId::Options:
            return GetDlgItem(dialog, 1089) != nullptr;
        case PageId::About:
            // The About page is the dialog that has no child window at all.
            return GetWindow(dialog, GW_CHILD) == nullptr;
    }
    return false;
}

// EnumChildWindows walks every descendant of the main window, so a page nested inside a frame is
// found too. The first dialog that matches wins.
BOOL CALLBACK FindPage(HWND window, LPARAM context) {
    PageSearch* search = reinterpret_cast<PageSearch*>(context);
    if (IsClass(window, L"#32770") && IsPage(window, search->Page)) {
        search->Found = window;
        return FALSE;
    }
    return TRUE;
}

std::string ModulePath(const char* folder, const char* baseName) {
    return ProgramFolder() + folder + "\\" + baseName + ".dll";
}

}  // namespace

// Each tag gets its own scratch folder, with a Plug subfolder for plugins and a private copy of
// TezMain.exe that Start runs from there. A failure to create a folder that already exists is
// ignored.
CHost::CHost(const char* tag) {
    Folder = ScratchFolder((std::string("ui-") + tag).c_str());
    Plug = Folder + "Plug\\";
    CreateDirectoryW(Wide(Plug).c_str(), nullptr);
    // The extraction folder ships with the program: a run never creates it.
    CreateDirectoryW(Wide(Folder + "Extract").c_str(), nullptr);
    CopyFile(ProgramFolder() + "TezMain.exe", Folder + "TezMain.exe");
}

// A host that is still running is killed, with up to 5 s allowed for it to end, before its handle
// is closed.
CHost::~CHost() {
    if (Running()) {
        TerminateProcess(Process, 1);
        WaitForSingleObject(Process, 5000);
    }
    if (Process) CloseHandle(Process);
}

// Plugins come from the built Plug folder. AddFake takes them from hostfakes but puts them in the
// same place under the same name.
bool CHost::AddPlugin(const char* baseName) {
    return CopyFile(ModulePath("Plug", baseName), Plug + baseName + ".dll");
}

bool CHost::AddFake(const char* baseName) {
    return CopyFile(ModulePath("hostfakes", baseName), Plug + baseName + ".dll");
}

bool CHost::AddBuilt(const char* relativePath, const char* name) {
    return CopyFile(ProgramFolder() + relativePath, Folder + name);
}

bool CHost::Start() {
    std::wstring exe = Wide(Folder + "TezMain.exe");
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // The host's working directory is its scratch folder. The thread handle is not needed, so it
    // is closed at once.
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        Wide(Folder).c_str(), &startup, &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    Process = info.hProcess;
    ProcessId = info.dwProcessId;
    // Main is assigned inside the poll. Start also requires the ready message to reach the top of
    // the history.
    if (!WaitFor([&] { return (Main = TopLevel(ProcessId, L"ToviClass_TEZ", "")) != nullptr; })) {
        return false;
    }
    return WaitTopMessage(*this, "Готов к работе.");
}

bool CHost::Exit() {
    // The command is posted, then the process gets 10 s to end. Main is cleared only when it did
    // end.
    MenuLater(162);
    bool ended = WaitForSingleObject(Process, 10000) == WAIT_OBJECT_0;
    if (ended) Main = nullptr;
    return ended;
}

bool CHost::Running() const {
    // A zero wait on the process handle times out only while the process is alive.
    return Process && WaitForSingleObject(Process, 0) == WAIT_TIMEOUT;
}

HWND CHost::Page(PageId page) const {
    PageSearch search = {page, nullptr};
    EnumChildWindows(Main, FindPage, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND CHost::StatusBar() const {
    return FindWindowExW(Main, nullptr, STATUSCLASSNAMEW, nullptr);
}

void CHost::Click(PageId page, int id) {
    HWND dialog = Page(page);
    DWORD_PTR ignored = 0;
    // Sent with a 30 s timeout, so on return the host has handled the click unless it stayed busy
    // longer.
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)), SMTO_NORMAL, 30000,
                        &ignored);
}

void CHost::Menu(int command) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Main, WM_COMMAND, MAKEWPARAM(command, 0), 0, SMTO_NORMAL, 30000, &ignored);
}

// Posted instead of sent, so the call returns even when the command opens a modal dialog that the
// caller answers next.
void CHost::ClickLater(PageId page, int id) {
    HWND dialog = Page(page);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void CHost::MenuLater(int command) {
    PostMessageW(Main, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

UINT CHost::MenuState(int command) {
    // Syncing first lets earlier commands finish before the menu state is read.
    Sync();
    // The probe is loaded into the host once; its export runs there as a thread.
    if (!ProbeMenuState) {
        std::string path = ProgramFolder() + "host_menuprobe.dll";
        // The probe is loaded here only to learn the offset of its export within the image.
        HMODULE local = LoadLibraryW(Wide(path).c_str());
        FARPROC state = local ? GetProcAddress(local, "MenuState") : nullptr;
        if (!state) return 0xFFFFFFFF;
        std::wstring wide = Wide(path);
        Remote name(Process, (wide.size() + 1) * sizeof(wchar_t));
        name.Write(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        // The host's LoadLibraryW is started at this process's address for it, which relies on
        // kernel32 being mapped at the same address in every process of a session.
        FARPROC load = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW");
        HANDLE thread = CreateRemoteThread(
            Process, nullptr, 0,
            reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(load)), name.Address,
            0, nullptr);
        if (!thread) return 0xFFFFFFFF;
        WaitForSingleObject(thread, 10000);
        // The remote thread's exit code is the module base in the host. The export's address there
        // is that base plus the local offset, so base 0x10000000 and offset 0x1230 give
        // 0x10001230.
        DWORD remoteBase = 0;
        GetExitCodeThread(thread, &remoteBase);
        CloseHandle(thread);
        if (!remoteBase) return 0xFFFFFFFF;
        ProbeMenuState = reinterpret_cast<void*>(
            remoteBase + (reinterpret_cast<uintptr_t>(state) - reinterpret_cast<uintptr_t>(local)));
    }
    // Each call runs the export on a new host thread, with the command as its argument, and
    // returns the thread's exit code. 0xFFFFFFFF is returned for any failure on this side.
    HANDLE thread = CreateRemoteThread(
        Process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(ProbeMenuState),
        reinterpret_cast<void*>(static_cast<uintptr_t>(command)), 0, nullptr);
    if (!thread) return 0xFFFFFFFF;
    WaitForSingleObject(thread, 10000);
    DWORD state = 0xFFFFFFFF;
    GetExitCodeThread(thread, &state);
    CloseHandle(thread);
    return state;
}

std::string CHost::Text(HWND window) const {
    // WM_GETTEXT itself: GetWindowText would give the caption kept by the system,
    // which an edit control of another process does not update.
    wchar_t text[1024] = L"";
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return Narrow(text);
}

void CHost::Sync() {
    DWORD_PTR ignored = 0;
    // Returns once the host's window thread takes messages again, meaning after whatever it was
    // busy with, or after 10 s.
    SendMessageTimeoutW(Main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
}

void CHost::SetText(HWND window, const std::string& text) {
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

std::string CHost::StatusText(int part) {
    // SB_GETTEXTW carries a plain pointer, so the buffer lives in the host and is copied back. The
    // last unit is forced to a terminator.
    Remote buffer(Process, 512 * sizeof(wchar_t));
    SendMessageW(StatusBar(), SB_GETTEXTW, part, reinterpret_cast<LPARAM>(buffer.Address));
    wchar_t text[512] = L"";
    buffer.Read(text, sizeof text);
    text[511] = L'\0';
    return Narrow(text);
}

RECT CHost::Rect(HWND window) const {
    RECT box = {};
    GetWindowRect(window, &box);
    // Converts both corners from screen coordinates to the main window's client coordinates,
    // mapping them as two points.
    MapWindowPoints(nullptr, Main, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

bool CHost::Sizing(int edge, RECT* rect) {
    // The system carries the rectangle to the other process and back.
    return SendMessageW(Main, WM_SIZING, edge, reinterpret_cast<LPARAM>(rect)) != 0;
}

int CHost::RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::string CHost::Cell(HWND list, int row, int column) {
    const size_t chars = 600;
    // One remote block holds the LVITEMW followed by its text buffer, and pszText points just past
    // the struct in the host's address space. Only the text is read back, from that offset. The
    // local copy has one extra unit, so it always ends in a terminator.
    Remote block(Process, sizeof(LVITEMW) + chars * sizeof(wchar_t));
    LVITEMW item = {};
    item.iSubItem = column;
    item.cchTextMax = chars;
    item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(block.Address) + sizeof item);
    block.Write(&item, sizeof item);
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(block.Address));
    std::vector<wchar_t> text(chars + 1, L'\0');
    block.Read(text.data(), chars * sizeof(wchar_t), sizeof item);
    return Narrow(text.data());
}

std::vector<std::string> CHost::Rows(HWND list, int column) {
    std::vector<std::string> rows;
    int count = RowCount(list);
    // Makes one remote round trip per row.
    for (int i = 0; i < count; ++i) rows.push_back(Cell(list, i, column));
    return rows;
}

std::string CHost::TopMessage() {
    HWND list = Control(PageId::History, 1066);
    // Row 0 of the history list is the newest message. An empty history gives an empty string.
    return RowCount(list) > 0 ? Cell(list, 0) : std::string();
}

bool CHost::SetRowSelected(HWND list, int row, bool selected) {
    // LVM_SETITEMSTATE reads only state and stateMask, and the result is the host's success flag.
    Remote block(Process, sizeof(LVITEMW));
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    block.Write(&item, sizeof item);
    return SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(block.Address)) != 0;
}

void CHost::ClickRow(HWND list, int row, WPARAM keys) {
    // A user clicks a row that is in view.
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    Remote block(Process, sizeof(RECT));
    // On input, LVM_GETITEMRECT reads the wanted part from left, here the label. The click lands 4
    // px into the label at its vertical middle, so top 40 and bottom 56 give y 48.
    RECT box = {LVIR_LABEL, 0, 0, 0};
    block.Write(&box, sizeof box);
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.Address));
    block.Read(&box, sizeof box);
    LPARAM at = MAKELPARAM(box.left + 4, (box.top + box.bottom) / 2);
    DWORD_PTR ignored = 0;
    // keys is added to the button flags, for example MK_SHIFT for a range. Each send waits up to
    // 60 s, so a long selection change is finished on return.
    SendMessageTimeoutW(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, at, SMTO_NORMAL, 60000, &ignored);
    SendMessageTimeoutW(list, WM_LBUTTONUP, keys, at, SMTO_NORMAL, 60000, &ignored);
}

void CHost::DoubleClickRowLater(HWND list, int row) {
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    Remote block(Process, sizeof(RECT));
    RECT box = {LVIR_LABEL, 0, 0, 0};
    block.Write(&box, sizeof box);
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.Address));
    block.Read(&box, sizeof box);
    LPARAM at = MAKELPARAM(box.left + 4, (box.top + box.bottom) / 2);
    // Posted in the order a real double click produces, so the call returns even if the double
    // click opens a dialog.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
}

HWND CHost::FocusWindow() {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(Main, nullptr);
    // Returns the focus window of the host's window thread, or null when it cannot be read.
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

namespace {

// Each key is pressed and then released. SendInput goes to the foreground window, and the result
// is true only when every event was queued.
bool Type(const std::vector<WORD>& codes) {
    std::vector<INPUT> keys;
    for (size_t i = 0; i < codes.size(); ++i) {
        INPUT key = {};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = codes[i];
        keys.push_back(key);
        key.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(key);
    }
    return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

}  // namespace

bool CHost::TypeSelectAll(HWND list) {
    // The click gives the list focus, then the main window is brought to the front because typed
    // input goes to the foreground window. If that does not happen within 2 s, the call returns
    // false.
    ClickRow(list, 0);
    SetForegroundWindow(Main);
    if (!WaitFor([&] { return GetForegroundWindow() == Main; }, 2000)) return false;
    INPUT keys[4] = {};
    // Control down, A down, A up, Control up: entries from index 2 onward are key releases.
    WORD codes[4] = {VK_CONTROL, 'A', 'A', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = (i >= 2) ? KEYEVENTF_KEYUP : 0;
    }
    return SendInput(4, keys, sizeof(INPUT)) == 4;
}

bool CHost::TypeInto(HWND list, const char* letters) {
    ClickRow(list, 0);
    SetForegroundWindow(Main);
    if (!WaitFor([&] { return GetForegroundWindow() == Main; }, 2000)) return false;
    std::vector<WORD> codes;
    // The virtual key codes of letter keys are their uppercase ASCII codes, hence toupper.
    for (const char* c = letters; *c; ++c) codes.push_back(static_cast<WORD>(toupper(*c)));
    return Type(codes);
}

bool CHost::RowSelected(HWND list, int row) {
    // Needs no remote memory, because the mask travels in lParam and the state comes back as the
    // result.
    return (SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

int CHost::TopRow(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
}

int CHost::ColumnCount(HWND list) {
    // Columns are counted on the list's header control.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

std::string CHost::ColumnHeader(HWND list, int column) {
    const size_t chars = 100;
    // Uses the same layout as Cell: the LVCOLUMNW and its text buffer share one remote block.
    Remote block(Process, sizeof(LVCOLUMNW) + chars * sizeof(wchar_t));
    LVCOLUMNW info = {};
    info.mask = LVCF_TEXT;
    info.cchTextMax = chars;
    info.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(block.Address) + sizeof info);
    block.Write(&info, sizeof info);
    SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(block.Address));
    std::vector<wchar_t> text(chars + 1, L'\0');
    block.Read(text.data(), chars * sizeof(wchar_t), sizeof info);
    return Narrow(text.data());
}

// Returns null when no dialog with that title shows in time. An empty title accepts any dialog of
// the host.
HWND CHost::WaitDialog(const std::string& title, int milliseconds) {
    HWND found = nullptr;
    WaitFor([&] { return (found = TopLevel(ProcessId, L"#32770", title)) != nullptr; },
            milliseconds);
    return found;
}

namespace {

HWND FileNameField(HWND dialog) {
    // The explorer-style dialog keeps the name in a combo box (cmb13) with an edit
    // inside; older ones in an edit (edt1).
    HWND combo = GetDlgItem(dialog, 0x47C);
    if (combo) {
        HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
        return edit ? edit : combo;
    }
    return GetDlgItem(dialog, 0x480);
}

}  // namespace

bool CHost::AnswerOpenFile(const std::string& path) {
    HWND dialog = WaitDialog("Открыть файл");
    if (!dialog) return false;
    auto closed = [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); };
    // An empty path presses Cancel instead of answering.
    if (path.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return WaitFor(closed);
    }
    // The dialog may still set up its name field after it shows: the name is typed
    // and "Open" pressed until the dialog goes.
    return WaitFor([&] {
        HWND field = FileNameField(dialog);
        if (!field) return false;
        SetText(field, path);
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        // Each round waits 500 ms for the dialog to close before the outer poll, with its default
        // timeout, tries again.
        return WaitFor(closed, 500);
    });
}

bool CHost::AnswerFolder(const std::string& folder) {
    // Any dialog of the host is taken as the folder browser.
    HWND dialog = WaitDialog("");
    if (!dialog) return false;
    if (folder.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    } else {
        // The browser builds its tree and picks its first item while it starts; the
        // selection is sent until the tree shows it.
        HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
        std::wstring wide = Wide(folder);
        // Only the last path component is compared with the tree's selection. "C:\Data\Out" gives
        // "Out", and a path without a backslash is used whole because npos + 1 is 0.
        std::string last = folder.substr(folder.find_last_of('\\') + 1);
        // BFFM_SETSELECTIONW with TRUE takes a path pointer, so the path is copied into the host.
        Remote name(Process, (wide.size() + 1) * sizeof(wchar_t));
        name.Write(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        bool shown = WaitFor([&] {
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(name.Address));
            Sleep(50);
            return TreeSelection(tree) == last;
        });
        if (!shown) return false;
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    return WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

std::string CHost::TreeSelection(HWND tree) {
    // The caret item is the selected one. When there is none, an empty string comes back.
    LPARAM item = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (!item) return std::string();
    const size_t chars = 300;
    Remote block(Process, sizeof(TVITEMW) + chars * sizeof(wchar_t));
    TVITEMW info = {};
    info.mask = TVIF_TEXT;
    info.hItem = reinterpret_cast<HTREEITEM>(item);
    info.cchTextMax = chars;
    info.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(block.Address) + sizeof info);
    block.Write(&info, sizeof info);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.Address));
    std::vector<wchar_t> text(chars + 1, L'\0');
    block.Read(text.data(), chars * sizeof(wchar_t), sizeof info);
    return Narrow(text.data());
}

// Address is null when the allocation fails. Write and Read then fail, and the destructor frees
// nothing.
CHost::Remote::Remote(HANDLE process, size_t size) : Process(process) {
    Address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

CHost::Remote::~Remote() {
    if (Address) VirtualFreeEx(Process, Address, 0, MEM_RELEASE);
}

// offset counts bytes from Address, and the call succeeds only when every byte was transferred.
bool CHost::Remote::Write(const void* data, size_t size, size_t offset) {
    SIZE_T done = 0;
    return Address &&
           WriteProcessMemory(Process, static_cast<char*>(Address) + offset, data, size, &done) &&
           done == size;
}

bool CHost::Remote::Read(void* data, size_t size, size_t offset) {
    SIZE_T done = 0;
    return Address &&
           ReadProcessMemory(Process, static_cast<char*>(Address) + offset, data, size, &done) &&
           done == size;
}

bool WaitTopMessage(CHost& host, const std::string& text) {
    // The sync after the wait lets the host finish handling the message that was seen.
    bool seen = WaitFor([&] { return host.TopMessage() == text; });
    host.Sync();
    if (!seen) {
        // What the host said instead, newest first.
        std::vector<std::string> history = host.History();
        printf("    waited for \"%s\"; the history holds:\n",
               platform::Utf8FromCp1251(text.c_str()).c_str());
        // At most eight entries are printed, converted to UTF-8 for the console.
        for (size_t i = 0; i < history.size() && i < 8; ++i) {
            printf("      %s\n", platform::Utf8FromCp1251(history[i].c_str()).c_str());
        }
        if (!host.Running()) printf("      (the host has ended)\n");
    }
    return seen;
}
