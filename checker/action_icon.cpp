#include "action_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QWidget>

namespace veskor {
namespace {

constexpr qreal kDisabledOpacity = 0.3;

// Draws an icon as it is, and at a low opacity when disabled: the style's
// own disabled picture of a grey icon looks nearly the same as the enabled
// one, so an unavailable command would look available.
class FadedWhenDisabled : public QIconEngine {
public:
    explicit FadedWhenDisabled(QIcon icon) : icon_(std::move(icon)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(painter->opacity() * kDisabledOpacity);
        icon_.paint(painter, rect, Qt::AlignCenter, mode == QIcon::Disabled ? QIcon::Normal : mode, state);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        if (mode != QIcon::Disabled) return icon_.pixmap(size, scale, mode, state);
        const QPixmap normal = icon_.pixmap(size, scale, QIcon::Normal, state);
        QPixmap faded(normal.size());
        faded.setDevicePixelRatio(normal.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(kDisabledOpacity);
        painter.drawPixmap(0, 0, normal);
        return faded;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon_.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return icon_.availableSizes(); }

    QIconEngine* clone() const override { return new FadedWhenDisabled(icon_); }

private:
    QIcon icon_;
};

}  // namespace

QIcon actionIcon(const QWidget* widget, const char* themeName, QStyle::StandardPixmap fallback) {
    return QIcon(new FadedWhenDisabled(
        QIcon::fromTheme(QLatin1String(themeName), widget->style()->standardIcon(fallback))));
}

}  // namespace veskor
