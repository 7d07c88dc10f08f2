#pragma once

#include "schematic/drawing.h"
#include "schematic/shape.h"

#include <QString>
#include <QStringList>

namespace quelmo {

// What a drawing shows, independent of painting order: one line per shape with its place, value
// and links by name, in name order.
inline QStringList Describe(const TCadModel& d) {
    const auto nameOf = [](const TCadShape* t) {
        return t ? QString::fromStdString(t->Name) : QStringLiteral("-");
    };
    QStringList lines;
    for (const auto& s : d.Shapes())
        lines << QStringLiteral("%1 %2 (%3 %4 %5 %6) %7 -> %8 / %9 / %10")
                     .arg(QString::fromStdString(s->KindCode()), QString::fromStdString(s->Name))
                     .arg(s->X1)
                     .arg(s->Y1)
                     .arg(s->X2)
                     .arg(s->Y2)
                     .arg(QString::fromStdString(s->Val), nameOf(s->Parent()), nameOf(s->KUE()),
                          nameOf(s->GEW()));
    lines.sort();
    return lines;
}

} // namespace quelmo
