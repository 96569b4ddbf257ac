// SPDX-License-Identifier: MIT
#include "platform/ui/Interpolation.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace brimlux::ui::detail {
namespace {

// Blends two QVariants by a fraction p: interpolate() brings the start value to the target's type,
// then switches on that type and mixes it component by component. The arithmetic rests on mix(), a
// linear blend that does not clamp p, so 1.2 between 0 and 10 gives 12. The helpers around it add
// what a type needs: rounding for whole numbers, a floor of zero for sizes, a clamp to 0..1 for
// colour channels.
double mix(double a, double b, double p) { return a + (b - a) * p; }
int mixRounded(int a, int b, double p) { return static_cast<int>(std::lround(mix(a, b, p))); }
// Overshoot cannot give a negative size: from 100 to 0 at 1.1 the blend is -10 and the result 0.
int mixSize(int a, int b, double p) { return std::max(0, mixRounded(a, b, p)); }
double mixSizeF(double a, double b, double p) { return std::max(0.0, mix(a, b, p)); }
double mixUnit(double a, double b, double p) { return std::clamp(mix(a, b, p), 0.0, 1.0); }

}  // namespace

QVariant interpolate(const QVariant& fromValue, const QVariant& to, double p) {
    QVariant from = fromValue;
    // convert() changes the variant in place, even when it fails, so it works on the copy and the
    // jump returns the untouched fromValue.
    if (from.metaType() != to.metaType() && !from.convert(to.metaType())) return p < 1.0 ? fromValue : to;

    switch (to.typeId()) {
        case QMetaType::Int: return mixRounded(from.toInt(), to.toInt(), p);
        // Floored while still signed: 10 to 0 at 1.5 gives -5, which would wrap to a huge number
        // in the cast.
        case QMetaType::UInt: return static_cast<uint>(std::max(0L, std::lround(mix(from.toUInt(), to.toUInt(), p))));
        case QMetaType::LongLong: return static_cast<qlonglong>(std::llround(mix(from.toLongLong(), to.toLongLong(), p)));
        case QMetaType::Double: return mix(from.toDouble(), to.toDouble(), p);
        case QMetaType::Float: return static_cast<float>(mix(from.toFloat(), to.toFloat(), p));
        case QMetaType::QPoint: {
            const QPoint a = from.toPoint(), b = to.toPoint();
            return QPoint(mixRounded(a.x(), b.x(), p), mixRounded(a.y(), b.y(), p));
        }
        case QMetaType::QPointF: {
            const QPointF a = from.toPointF(), b = to.toPointF();
            return QPointF(mix(a.x(), b.x(), p), mix(a.y(), b.y(), p));
        }
        case QMetaType::QSize: {
            const QSize a = from.toSize(), b = to.toSize();
            return QSize(mixSize(a.width(), b.width(), p), mixSize(a.height(), b.height(), p));
        }
        case QMetaType::QSizeF: {
            const QSizeF a = from.toSizeF(), b = to.toSizeF();
            return QSizeF(mixSizeF(a.width(), b.width(), p), mixSizeF(a.height(), b.height(), p));
        }
        case QMetaType::QRect: {
            const QRect a = from.toRect(), b = to.toRect();
            return QRect(mixRounded(a.x(), b.x(), p), mixRounded(a.y(), b.y(), p), mixSize(a.width(), b.width(), p),
                         mixSize(a.height(), b.height(), p));
        }
        case QMetaType::QRectF: {
            const QRectF a = from.toRectF(), b = to.toRectF();
            return QRectF(mix(a.x(), b.x(), p), mix(a.y(), b.y(), p), mixSizeF(a.width(), b.width(), p),
                          mixSizeF(a.height(), b.height(), p));
        }
        case QMetaType::QColor: {
            // A QColor may hold HSV or another model; both ends are brought to RGB so that like
            // channels are mixed.
            const QColor a = from.value<QColor>().toRgb(), b = to.value<QColor>().toRgb();
            return QColor::fromRgbF(mixUnit(a.redF(), b.redF(), p), mixUnit(a.greenF(), b.greenF(), p),
                                    mixUnit(a.blueF(), b.blueF(), p), mixUnit(a.alphaF(), b.alphaF(), p));
        }
        default: return p < 1.0 ? fromValue : to;
    }
}

}  // namespace brimlux::ui::detail
