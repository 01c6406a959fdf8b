#pragma once
// What a screen reader (or a robot driving the program from outside) reads of a data
// grid: the columns the user sees, in the order he sees them, with their titles, the
// cells' texts as shown, and the footer's totals. Qt's own table interface walks the
// model, so it lists hidden columns (titled with field codes) and knows nothing of the
// painted footer.

class QTableView;

namespace KvGridAccessible {

// Object names by which the factory recognises the parts of a grid.
extern const char *const ViewName;
extern const char *const FooterName;

// Installs the factory once; every grid calls it when it is made.
void Install();

// Tells a listening screen reader which cell became current. The view announces it
// too, but counts hidden columns, so its cell number points elsewhere in our table.
void AnnounceCurrent(QTableView *view);

} // namespace KvGridAccessible
