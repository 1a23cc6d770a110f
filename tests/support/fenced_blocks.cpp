// Fenced blocks: each of its own pages, placed so that its end meets a page of fence bytes.
#include "tests/support/fenced_blocks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kFence = 0xA5;
constexpr size_t kPage = 4096;
FencedBlocks* active = nullptr;
void*(__cdecl* heapMalloc)(size_t) = nullptr;
void(__cdecl* heapFree)(void*) = nullptr;

}  // namespace

FencedBlocks::FencedBlocks(size_t minimumSize)
    : minimumSize_(minimumSize),
      malloc_("msvcrt.dll", "malloc", reinterpret_cast<void*>(Allocate)),
      free_("msvcrt.dll", "free", reinterpret_cast<void*>(Free)) {
    heapMalloc = malloc_.original<void*(__cdecl*)(size_t)>();
    heapFree = free_.original<void(__cdecl*)(void*)>();
    blocks_.reserve(64);
    active = this;
}

FencedBlocks::~FencedBlocks() { active = nullptr; }

void* __cdecl FencedBlocks::Allocate(size_t size) {
    // The list's own room is reserved beforehand: growing it here would come back through this hook.
    if (!active || size < active->minimumSize_ || active->blocks_.size() == active->blocks_.capacity())
        return heapMalloc(size);
    const size_t total = (size + kPage - 1) / kPage * kPage + kPage;
    auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, total, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!base) return nullptr;
    // Aligned as malloc's blocks are; the few bytes between the end and the fence page are fence too.
    BYTE* data = base + ((total - kPage - size) & ~static_cast<size_t>(7));
    std::memset(data + size, kFence, static_cast<size_t>(base + total - (data + size)));
    active->blocks_.push_back(Block{base, data, size, total});
    ++active->fenced_;
    return data;
}

void __cdecl FencedBlocks::Free(void* data) {
    if (!active || !active->Release(data)) heapFree(data);
}

bool FencedBlocks::Release(void* data) {
    for (auto block = blocks_.begin(); block != blocks_.end(); ++block) {
        if (block->data != data) continue;
        const BYTE* end = block->data + block->size;
        const BYTE* last = block->base + block->total;
        if (std::any_of(end, last, [](BYTE b) { return b != kFence; })) ++damaged_;
        VirtualFree(block->base, 0, MEM_RELEASE);
        blocks_.erase(block);
        return true;
    }
    return false;
}
