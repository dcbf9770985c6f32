// Where the main window's parts go, and the minimum size while dragging.
#include "host/core/Layout.h"
#include "host/core/Settings.h"
#include "tests/support/Check.h"

TEST(LayoutWithAllParts) {
    MainLayout l =
        ComputeLayout(0, 0, 800, 600, PartStatusBar | PartPanel, PageSelect | PageHistory);
    CHECK(l.StatusShown && l.PanelShown && l.TopShown && l.BottomShown);
    CHECK_EQ(l.Status.Y, 580);
    CHECK_EQ(l.Status.Height, 20);
    CHECK_EQ(l.Status.Width, 800);
    CHECK_EQ(l.StatusPartEnds[0], 490);
    CHECK_EQ(l.StatusPartEnds[1], 550);
    CHECK_EQ(l.Progress.X, 552);
    CHECK_EQ(l.Panel.X, 690);
    CHECK_EQ(l.Panel.Width, 110);
    CHECK_EQ(l.Panel.Height, 580);
    CHECK_EQ(l.Top.Width, 690);
    CHECK_EQ(l.Top.Height, 390);
    CHECK_EQ(l.Bottom.Y, 390);
    CHECK_EQ(l.Bottom.Height, 190);
}

// Hidden parts give their room to the pages; an empty half leaves the other the
// whole height.
TEST(LayoutWithoutParts) {
    MainLayout l = ComputeLayout(0, 0, 800, 600, 0, PageList | PageAbout);
    CHECK(!l.StatusShown && !l.PanelShown);
    CHECK_EQ(l.Top.Width, 800);
    CHECK_EQ(l.Top.Height, 410);
    CHECK_EQ(l.Bottom.Y, 410);
    CHECK_EQ(l.Bottom.Height, 190);
    MainLayout top = ComputeLayout(0, 0, 800, 600, PartStatusBar, PageSelect);
    CHECK(!top.BottomShown);
    CHECK_EQ(top.Top.Height, 580);
    MainLayout bottom = ComputeLayout(0, 0, 800, 600, PartPanel, PageHistory);
    CHECK(!bottom.TopShown);
    CHECK_EQ(bottom.Bottom.Y, 0);
    CHECK_EQ(bottom.Bottom.Height, 600);
}

// A wider dialog font: the panel and the bottom band take what they need.
TEST(LayoutWithWiderPanelAndBand) {
    MainLayout l = ComputeLayout(0, 0, 800, 600, PartStatusBar | PartPanel,
                                 PageSelect | PageHistory, 128, 230);
    CHECK_EQ(l.Panel.X, 672);
    CHECK_EQ(l.Panel.Width, 128);
    CHECK_EQ(l.Top.Width, 672);
    CHECK_EQ(l.Top.Height, 350);
    CHECK_EQ(l.Bottom.Y, 350);
    CHECK_EQ(l.Bottom.Height, 230);
}

TEST(LayoutMinimumSizeWhileDragging) {
    int32_t left = 300, top = 200, right = 310, bottom = 205;
    KeepMinimumSize(&left, &top, &right, &bottom, 478, 360);
    CHECK_EQ(left, 300);
    CHECK_EQ(right, 778);
    CHECK_EQ(top, 200);
    CHECK_EQ(bottom, 560);
    int32_t l2 = 0, t2 = 0, r2 = 900, b2 = 700;
    KeepMinimumSize(&l2, &t2, &r2, &b2, 478, 360);
    CHECK_EQ(r2, 900);
    CHECK_EQ(b2, 700);
}
