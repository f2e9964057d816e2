// menus.h: the host's menus, as data. Every menu bar of every window is built from this one
// table (menubar.cpp), a row shown only where the window has its command: a module registers
// commands only, and which of them a menu offers, under what label and with what shortcut,
// is the host's to say.
#pragma once

namespace vorn {

struct MenuRow {
    const char *menu;      // the title; a bar shows its menus in the order of their first rows
    const char *label;
    const char *command;   // the window's command that the row runs
    const char *shortcut;  // as shown; with Ctrl (or Delete) it is also the key that runs it
};

constexpr MenuRow kMenuRows[] = {
    {"File", "New", "new", "Ctrl+N"},
    {"File", "Open...", "open", "Ctrl+O"},
    {"File", "Save", "windsave", "Ctrl+S"},
    {"File", "Save As...", "windsaveas", "Ctrl+Shift+S"},
    {"File", "Import...", "import", ""},
    {"File", "Export...", "export", ""},
    {"File", "Export Picture...", "exportpicture", ""},
    {"File", "Close", "close", "Ctrl+W"},

    {"Edit", "Undo", "undo", "Ctrl+Z"},
    {"Edit", "Redo", "redo", "Ctrl+Shift+Z"},
    {"Edit", "Cut", "cut", "Ctrl+X"},
    {"Edit", "Copy", "copy", "Ctrl+C"},
    {"Edit", "Paste", "paste", "Ctrl+V"},
    {"Edit", "Clear", "clr", "Delete"},
    {"Edit", "Select All", "selectall", "Ctrl+A"},

    {"View", "Zoom In", "zoomin", "="},
    {"View", "Zoom Out", "zoomout", "-"},
    {"View", "Zoom to Selection", "zoomselection", ""},
    {"View", "Zoom to Fit", "zoomfit", "Ctrl+0"},
    {"View", "Zoom Back", "zoomback", "Ctrl+Backspace"},
    {"View", "Show Axes", "showaxes", ""},
    {"View", "Show Grid", "showgrid", ""},
    {"View", "Points", "drawpoints", ""},
    {"View", "Bars", "drawbars", ""},
    {"View", "Lines", "drawlines", ""},
    {"View", "Steps", "drawsteps", ""},
    {"View", "Fit Range", "fitrange", ""},

    {"Tools", "Pencil", "penciltool", "B"},
    {"Tools", "Select", "selecttool", "M"},
    {"Tools", "Line", "linetool", "U"},
    {"Tools", "Hand", "handtool", "H"},

    {"Table", "Reverse", "reverse", ""},
    {"Table", "Rotate", "rotate", ""},
    {"Table", "Invert", "invert", ""},
    {"Table", "Normalize", "normalize", ""},
    {"Table", "Randomize", "randomize", ""},
    {"Table", "Ramp", "ramp", ""},
    {"Table", "Smooth", "smooth", ""},
    {"Table", "Sort Ascending", "sort", ""},
    {"Table", "Sort Descending", "sortdown", ""},
    {"Table", "Shuffle", "shuffle", ""},
};

// The commands the host answers itself. A patcher window has every one of them and no others;
// an editor window (a view with a command owner) has those marked for it, beside its owner's
// (whose "windsave" and "windsaveas" the host completes, as view_command_run does).
enum class HostAction { New, Open, Save, SaveAs, Close };
struct HostCommand {
    const char *command;
    HostAction action;
    bool in_editor;
};
constexpr HostCommand kHostCommands[] = {
    {"new", HostAction::New, false},           {"open", HostAction::Open, false},
    {"windsave", HostAction::Save, false},     {"windsaveas", HostAction::SaveAs, false},
    {"close", HostAction::Close, true},
};

}  // namespace vorn
