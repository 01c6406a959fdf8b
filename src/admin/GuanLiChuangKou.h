#pragma once
// Gives the main window's menu the administration dialogs (the shell cannot see
// this library, so the program registers them before the main window is built).
void RegisterGuanLiMenu();
