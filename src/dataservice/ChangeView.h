#pragma once
// A change command as the windows read it: its kind, the table it names, the key it
// names and the rows it carries. The rows travel as data packets (the command keeps
// that form on the wire); the data service decodes them once when it hands the
// command out, and every window reads the same decoded tables through this view.
#include "KvClasses.h"
#include "MemTable.h"

#include <QList>
#include <memory>

// The packets of one command, decoded. Packet i of the command is tables[i]; an absent
// packet (null, or an empty text: a synchronisation query that did not run) and one
// that could not be read are empty tables.
struct ChangeRows {
    QList<MemTable> tables;
    QList<bool> read;       // packet i was present and decoded
    bool readable = true;   // every present packet decoded
    QString error;          // the first decoding failure
};

// Decodes a command's packets (the variant list it carries as NeiRon).
std::shared_ptr<const ChangeRows> DecodeChangeRows(const QVariant &neiRon);

class ChangeView {
public:
    // Reads the rows the data service decoded when it handed the command out, or
    // decodes them now for a command that did not pass through it.
    explicit ChangeView(const TCommandInfo &cmd);

    Cmd kind() const { return m_cmd.MessageID; }
    QString table() const { return m_cmd.Par1.toString(); }
    QString key() const { return m_cmd.Par2.toString(); }
    // The command names this table (names compare without regard to case).
    bool isTable(const QString &name) const;
    bool keyIs(const QString &name) const;
    bool from(quintptr window) const { return m_cmd.CtrlFormHandle == window; }

    int packetCount() const { return int(m_rows->tables.size()); }
    // Packet i was present and decoded.
    bool has(int i = 0) const { return i >= 0 && i < m_rows->read.size() && m_rows->read.at(i); }
    const MemTable &rows(int i = 0) const;
    bool readable() const { return m_rows->readable; }
    QString error() const { return m_rows->error; }

private:
    TCommandInfo m_cmd;
    std::shared_ptr<const ChangeRows> m_rows;
};
