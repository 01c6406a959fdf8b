#pragma once
// How a tab's window reads to a screen reader. A child window sits in the main
// frame as a sub-window filling the child area; one whose least size is larger than
// the area reaches past its edge, and Qt then calls the whole window off-screen,
// so a screen reader took the window in front for one not shown. It is off-screen
// here only when none of it lies in the area.
namespace TabWindowAccessible {
void Install();
}
