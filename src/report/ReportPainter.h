#pragma once
// Draws prepared pages with QPainter. Coordinates are pixels at 96 dpi; the
// caller scales the painter to its device.
#include "PreparedReport.h"

#include <QImage>

class QPainter;

namespace report {

void paintPage(QPainter &painter, const PreparedPage &page);
// The page as an image at the given resolution, on white paper.
QImage renderPage(const PreparedPage &page, double dpi = 96);

}  // namespace report
