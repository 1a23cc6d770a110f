// The clipboard's "PNG": the published snippet as a PNG file, what lies outside a freehand outline
// transparent, made only when a program asks for it.
#pragma once

#include <windows.h>
#include <gdiplus.h>
#include <cstdint>

class SelectionBase;

// The registered format, named "PNG" as the programs that keep transparency read it.
UINT PngClipboardFormat();
// A premultiplied ARGB pixel as a straight one. A fully transparent pixel becomes transparent white:
// a program that ignores the alpha sees the white ground of the DIB there.
uint32_t StraightArgb(uint32_t premultiplied);
// A PNG file of the image's pixels (StraightArgb of their premultiplied colours) at the image's
// resolution, in a movable memory block of exactly its size; null when it can't be made.
HGLOBAL MakePngBlock(Gdiplus::Bitmap* image);

// The snippet whose PNG the clipboard offers, from the copy that published it until the clipboard
// is emptied or the PNG is rendered. The published snippet is only pointed to; one that is replaced
// as the published one while the clipboard still offers its PNG is kept here until then.
class ClipboardPng {
public:
    ClipboardPng() = default;
    ~ClipboardPng() { Forget(); }
    ClipboardPng(const ClipboardPng&) = delete;
    ClipboardPng& operator=(const ClipboardPng&) = delete;

    // The snippet just published, with a picture of its own: its PNG is made when asked for.
    void Offer(SelectionBase* snippet);
    // The snippet is no longer the published one. True when the clipboard still offers its PNG:
    // it is kept (and deleted) here from now on; false: the caller deletes it.
    bool KeepReplaced(SelectionBase* snippet);
    // WM_RENDERFORMAT: sets the PNG on the clipboard that the asking program holds open. When it can't
    // be made the format is left out; the other formats are there already.
    void Render(UINT format);
    // WM_RENDERALLFORMATS: the PNG that no program asked for yet goes onto the clipboard before the
    // owner window goes, so that it stays after the tool has ended.
    void RenderBeforeLeaving(HWND owner);
    // WM_DESTROYCLIPBOARD: the clipboard was emptied and offers it no more.
    void Forget();

    bool offered() const { return snippet_ != nullptr; }

private:
    SelectionBase* snippet_ = nullptr;
    bool owned_ = false;  // kept here after it was replaced as the published snippet
};
