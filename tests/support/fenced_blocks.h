// Blocks of memory that end right before a fence of known bytes, for the life of the object: the
// test program's large mallocs get them, so a write beyond a block's end is seen when it is freed.
#pragma once

#include <windows.h>
#include <cstddef>
#include <vector>

#include "tests/support/import_hook.h"

class FencedBlocks {
public:
    // Blocks of at least `minimumSize` bytes are fenced; smaller ones come from the heap as before.
    // Every block fenced must be freed while the object lives.
    explicit FencedBlocks(size_t minimumSize);
    ~FencedBlocks();
    FencedBlocks(const FencedBlocks&) = delete;
    FencedBlocks& operator=(const FencedBlocks&) = delete;

    bool installed() const { return malloc_.installed() && free_.installed(); }
    int fenced() const { return fenced_; }    // the blocks handed out
    int damaged() const { return damaged_; }  // the freed blocks whose fence was written to

private:
    struct Block {
        BYTE* base;
        BYTE* data;
        size_t size;
        size_t total;
    };
    static void* __cdecl Allocate(size_t size);
    static void __cdecl Free(void* data);
    bool Release(void* data);  // false: not a fenced block

    size_t minimumSize_;
    std::vector<Block> blocks_;
    int fenced_ = 0;
    int damaged_ = 0;
    ImportHook malloc_;
    ImportHook free_;
};
