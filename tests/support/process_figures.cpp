// Process figures read from outside. GetProcessMemoryInfo's private usage, GetProcessHandleCount
// and GetGuiResources read 0 under Wine, so private bytes are summed from VirtualQueryEx, handles
// counted in the system handle table and GDI objects in the process's own GDI handle table.
#include "tests/support/process_figures.h"

#include <psapi.h>
#include <winternl.h>

#include <vector>

namespace {

// The system handle table (information class 16) as the 32-bit ntdll delivers it.
struct SystemHandleEntry {
    // The order and widths of these fields must match the system's layout, because the raw buffer
    // is cast to this type.
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};

struct SystemHandleTable {
    ULONG count;
    // Stands for `count` entries that follow one another in the buffer.
    SystemHandleEntry entries[1];
};

constexpr SYSTEM_INFORMATION_CLASS kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// One entry of the GDI handle table that the PEB points to: 24 bytes on 32-bit and 64-bit alike.
struct GdiHandleEntry {
    // Pointers are held as 64-bit numbers so that the layout doesn't depend on the build: 8 + 4 +
    // 2 + 1 + 1 + 8 = 24.
    uint64_t object;
    ULONG owner;
    USHORT unique;  // bit 7 marks a stock object
    UCHAR type;     // 0: a free entry
    UCHAR flags;
    uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "GDI handle entry layout");

constexpr size_t kGdiHandleCount = 0x10000;
constexpr size_t kPebGdiTableOffset = 0x94;  // GdiSharedHandleTable in the 32-bit PEB

// Walks the address space region by region until VirtualQueryEx no longer describes one. Reserved
// memory, mapped files and program images are left out of the sum.
uint64_t CommittedPrivateBytes(HANDLE process) {
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    const BYTE* address = nullptr;
    while (VirtualQueryEx(process, address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const BYTE* next = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
        // Stops when the end of the last region wraps round: on 32 bits, 0xFFFF0000 plus 0x10000
        // gives 0, and the walk would start over.
        if (next <= address) break;
        address = next;
    }
    return total;
}

int CountSystemHandles(DWORD processId) {
    // Starts with 1 MB and doubles when the table doesn't fit, so the eighth and last attempt uses
    // 128 MB. The table covers the whole system and can grow between two calls, so each attempt
    // asks afresh.
    std::vector<BYTE> buffer(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                                         static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // -1 keeps a failed query apart from a process without handles.
        if (status != 0) return -1;
        const auto* table = reinterpret_cast<const SystemHandleTable*>(buffer.data());
        int count = 0;
        for (ULONG i = 0; i < table->count; ++i)
            if (table->entries[i].ownerProcessId == processId) ++count;
        return count;
    }
    return -1;
}

// Follows pointers within the other process: its PEB, the table's address in it, then the table. A
// failure at any step, or a null table, gives -1.
int CountGdiObjects(HANDLE process) {
    PROCESS_BASIC_INFORMATION basic;
    ULONG length = 0;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0) return -1;
    // Four bytes, the size of a pointer in the 32-bit PEB.
    DWORD table = 0;
    SIZE_T read = 0;
    if (!ReadProcessMemory(
            process, static_cast<const BYTE*>(static_cast<const void*>(basic.PebBaseAddress)) + kPebGdiTableOffset,
            &table, sizeof table, &read) ||
        !table)
        return -1;
    // 65536 entries of 24 bytes, about 1.5 MB, are copied in one read and therefore kept off the
    // stack.
    std::vector<GdiHandleEntry> entries(kGdiHandleCount);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(table)), entries.data(),
                           entries.size() * sizeof(GdiHandleEntry), &read))
        return -1;
    int count = 0;
    for (const GdiHandleEntry& entry : entries)
        if (entry.type != 0 && !(entry.unique & 0x80)) ++count;
    return count;
}

// Carries the conditions into CountWindow and the running count back out, through the LPARAM of
// EnumWindows.
struct WindowCount {
    DWORD processId;
    const char* className;  // null: any class
    bool visibleOnly;
    int count;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM data) {
    auto* counting = reinterpret_cast<WindowCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Longer class names are cut to 63 characters, so a longer name to look for would not match.
    char className[64];
    if (owner == counting->processId &&
        (!counting->className ||
         (GetClassNameA(window, className, sizeof className) && lstrcmpA(className, counting->className) == 0)) &&
        (!counting->visibleOnly || IsWindowVisible(window)))
        ++counting->count;
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

double Seconds(const FILETIME& time) {
    // FILETIME counts units of 100 nanoseconds, 1e7 to the second: a low part of 25000000 gives
    // 2.5.
    return static_cast<double>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
}

}  // namespace

// The handle needs the rights to query the process and to read its memory. The handle and GDI
// counts become -1 on failure, while the figures set under an `if` keep the value that
// ProcessFigures starts with.
ProcessFigures MeasureProcess(HANDLE process) {
    ProcessFigures figures;
    const DWORD processId = GetProcessId(process);
    figures.privateBytes = CommittedPrivateBytes(process);
    figures.handles = CountSystemHandles(processId);
    figures.gdiObjects = CountGdiObjects(process);
    // GetGuiResources returns 0 both for no objects and for a failure. Clearing the last error
    // first lets the test below tell them apart.
    SetLastError(0);
    const DWORD userObjects = GetGuiResources(process, GR_USEROBJECTS);
    if (userObjects != 0 || GetLastError() == 0) figures.userObjects = static_cast<int>(userObjects);
    figures.topLevelWindows = CountWindows(process, nullptr, false);
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, &memory, sizeof memory)) figures.peakWorkingSet = memory.PeakWorkingSetSize;
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        figures.cpuSeconds = Seconds(kernel) + Seconds(user);
    return figures;
}

int CountWindows(HANDLE process, const char* className, bool visibleOnly) {
    WindowCount counting = {GetProcessId(process), className, visibleOnly, 0};
    // EnumWindows visits top-level windows and returns only after the last callback, so a pointer
    // to the local structure is enough.
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&counting));
    return counting.count;
}
