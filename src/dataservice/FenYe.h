#pragma once
// Paging of a list window: records per page, the current page, the page count and
// the row-range clause of the page query, the refusals of the page buttons and the
// status text. Shared by every paged list (basic data, note management, statements).
#include <QString>

class TFenYe {
public:
    static constexpr int DefaultRecordInAPage = 50;

    int RecordCount() const { return fRecordCount; }
    int RecordInAPage() const { return fRecordInAPage; }
    int CurrentPage() const { return fCurrentPage; }
    int PagesCount() const { return fPagesCount; }

    // Records per page; a value below 1 (a damaged settings file) becomes the default.
    void SetRecordInAPage(int records);
    // The count of the list's query; the page count follows (0 for no records).
    void SetRecordCount(int records);
    // Moves to a page without checks (1 after a new search or sort).
    void SetCurrentPage(int page) { fCurrentPage = page < 1 ? 1 : page; }

    // " rows m to n" of the current page.
    QString RowsClause() const;

    // The page buttons: each moves and returns an empty text, or refuses with the
    // message to show and leaves the page as it was.
    QString GoPrior();
    QString GoNext();
    QString GoFirst();
    QString GoLast();
    // "到指定页" with the typed text: a whole number from 1 to the page count.
    QString GoTo(const QString &typed);
    // "修改每页记录数" with the typed text: a whole number above 0; back to page 1.
    QString ChangeRecordInAPage(const QString &typed);

    // "共120条. 50条/页.共3页第1页.当前页：50条"; the rich form has the five numbers bold.
    QString StatusText(int rowsOnPage) const;
    QString StatusHtml(int rowsOnPage) const;

    // Prompts of the two input boxes.
    static QString GoToPrompt();
    static QString RecordInAPagePrompt();

private:
    int fRecordCount = 0;
    int fRecordInAPage = DefaultRecordInAPage;
    int fCurrentPage = 1;
    int fPagesCount = 0;
};
