#pragma once
// Form helpers: trimming, clearing and locking every input control of a form.

class QWidget;

// The form routines reach every input control of the form (line edits, combo boxes,
// plain and rich text edits, spin boxes, date and time edits, and any other widget
// with a writable "text" or "readOnly" property, found by name without regard to
// case). Labels and buttons are not touched, nor windows of their own.
// Removes leading and trailing blanks from every control's text.
void TrimFormTexts(QWidget *form);
// Empties every control's text: line edits and text edits become empty, combo boxes
// lose their selection, spin boxes go to their minimum. Date and time edits cannot
// be empty and keep their value.
void ClearFormTexts(QWidget *form);
// Makes every control with a read-only property read-only. Combo boxes have none
// and stay as they are.
void SetFormReadOnly(QWidget *form);
