// Where the parts of the main window go: status bar along the bottom (20 px), page
// panel along the right (110 px), the top page above a bottom band of 190 px.
#pragma once

#include <stdint.h>

struct Box {
    int32_t X, Y, Width, Height;
};

struct MainLayout {
    bool StatusShown = false;
    Box Status = {};
    int32_t StatusPartEnds[2] = {};
    Box Progress = {};  // inside the status bar
    bool PanelShown = false;
    Box Panel = {};
    bool TopShown = false;
    Box Top = {};
    bool BottomShown = false;
    Box Bottom = {};
};

const int32_t StatusBarHeight = 20;
const int32_t PanelWidth = 110;
const int32_t BottomBandHeight = 190;

// client: the main window's client rectangle as left, top, right, bottom. The panel
// and the bottom band are wider or taller where the dialog font needs it.
MainLayout ComputeLayout(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         uint32_t windowParts, uint32_t pageMask, int32_t panelWidth = PanelWidth,
                         int32_t bottomBandHeight = BottomBandHeight);

// A window being dragged never gets smaller than the minimum; the right and bottom
// edges are the ones moved back.
void KeepMinimumSize(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, int32_t minWidth,
                     int32_t minHeight);
