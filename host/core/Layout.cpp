/*
 * Divides the client rectangle in order: the status bar is cut from the bottom, then the side
 * panel from the right of what remains, then the top and bottom page areas from the rest. A part
 * is laid out only when its flag or page bits are set.
 */
#include "Layout.h"

#include "Settings.h"

MainLayout ComputeLayout(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         uint32_t windowParts, uint32_t pageMask, int32_t panelWidth,
                         int32_t bottomBandHeight) {
    MainLayout layout;
    if (windowParts & PartStatusBar) {
        bottom -= StatusBarHeight;
        int32_t width = right - left;
        layout.StatusShown = true;
        // The status parts end at fixed distances from the right edge; a width of 800 gives 490
        // and 550.
        layout.StatusPartEnds[0] = width - 310;
        layout.StatusPartEnds[1] = width - 250;
        layout.Status = {0, bottom, right, StatusBarHeight};
        layout.Progress = {right - 248, 2, 200, 18};
    }
    if (windowParts & PartPanel) {
        right -= panelWidth;
        layout.PanelShown = true;
        layout.Panel = {right, top, panelWidth, bottom - top};
    }
    bool hasTop = (pageMask & TopPages) != 0;
    bool hasBottom = (pageMask & BottomPages) != 0;
    if (hasTop) {
        // With both page sets shown, the band comes off the bottom: bottom 600 and band 150 give a
        // top area ending at 450 and a bottom area starting at 450.
        int32_t end = hasBottom ? bottom - bottomBandHeight : bottom;
        layout.TopShown = true;
        layout.Top = {left, top, right - left, end - top};
    }
    if (hasBottom) {
        int32_t start = hasTop ? bottom - bottomBandHeight : top;
        layout.BottomShown = true;
        layout.Bottom = {left, start, right - left, bottom - start};
    }
    return layout;
}

void KeepMinimumSize(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, int32_t minWidth,
                     int32_t minHeight) {
    // Left and top stay put and the right and bottom edges move out; a size equal to the minimum
    // is rewritten to the same value.
    if (*right - *left <= minWidth) *right = *left + minWidth;
    if (*bottom - *top <= minHeight) *bottom = *top + minHeight;
}
