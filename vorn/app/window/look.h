// look.h: the look of the parts of a window that the host draws itself (the menu bar, the file
// dialog, questions and the notice line): one place for every size and colour of them. Internal to
// vorn/app/window.
#pragma once

#include "host/vn.h"

namespace vorn {

// [SECTION] Sizes, in pixels
constexpr int kMenuBarHeight = 22;
constexpr double kLookTextSize = 12;  // every text of the bar, its menus, the dialog and the notice
constexpr int kMenuTitlePad = 10;     // either side of a title in the bar
constexpr int kMenuItemHeight = 20;
constexpr int kMenuWidth = 210;
constexpr int kMenuCheckWidth = 18;   // the check mark's column
constexpr int kDialogHeight = 30;     // the dialog's line over the window
constexpr int kNoticeHeight = 24;     // the notice's line along the bottom
constexpr int kQuestionTextHeight = 26;    // a question's line; its buttons' row below it
constexpr int kQuestionButtonHeight = 24;
constexpr int kQuestionButtonPad = 12;     // either side of a button's label
constexpr int kQuestionGap = 8;            // between buttons, and at the window's edge
constexpr int kQuestionHeight = kQuestionTextHeight + kQuestionButtonHeight + kQuestionGap;
constexpr int kScrollBarWidth = 12;    // a patcher's scroll bars, along the window's edges
constexpr int kScrollThumbLeast = 20;  // the shortest a bar's thumb gets
constexpr double kWheelStep = 40;      // pixels a notch of the wheel scrolls

// [SECTION] Colours
constexpr vn_rgba kLookPanel{0.93, 0.93, 0.93, 1};     // the bar and the dialog's line
constexpr vn_rgba kLookLit{0.35, 0.55, 0.85, 1};       // an open title, the item under the pointer, a selected name
constexpr vn_rgba kLookText{0, 0, 0, 1};
constexpr vn_rgba kLookTextOff{0.6, 0.6, 0.6, 1};      // an item whose command is not available
constexpr vn_rgba kLookWhite{1, 1, 1, 1};              // menus, the dialog's field, text over kLookLit
constexpr vn_rgba kLookBarLine{0.7, 0.7, 0.7, 1};      // under the bar, around a menu
constexpr vn_rgba kLookFrame{0.5, 0.5, 0.5, 1};        // the frames of the dialog, its field and the notice
constexpr vn_rgba kLookNoticePanel{1, 0.93, 0.8, 1};   // the notice's line
constexpr vn_rgba kLookThumb{0.6, 0.6, 0.6, 1};        // a scroll bar's thumb

}  // namespace vorn
