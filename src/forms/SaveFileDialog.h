#pragma once
// The save-file dialog behind the seam's saveFileName: the platform's file dialog
// (the desktop's own where Qt has one, Qt's widgets otherwise) run through the
// seam's execModal, so the real seam and a scripted one that asks for it show the
// very same dialog. The file name box is labelled, reachable by its label.
#include <QString>

class QWidget;

// The chosen file, or empty when cancelled. path may name a folder or a file to offer.
QString RunSaveFileDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
