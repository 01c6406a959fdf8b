#pragma once
// The permission catalogue: 44 fixed positions of an operator's permission text.
// Position 1 and 44 only mark the ends; position 2 ("无需") is what plain reads pass.
#include <QString>

inline constexpr int kQuanXianCount = 44;
inline constexpr int kQxWuXu = 2;          // no permission needed

// Catalogue name of an index 1..44; empty outside.
QString QuanXianMinCen(int index);
// Index of a catalogue name, 0 when unknown.
int QuanXianIndex(const QString &name);
// Whether a permission text grants an index: 0 and above 44 never, 2 always,
// otherwise the character at that position (from 1) must be "1".
bool QuanXianGranted(const QString &quanXian, int index);
