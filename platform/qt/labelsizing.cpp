/*
 * Sizes every QLabel under a widget to its contents once, on the widget's first Show; the filter,
 * a child of the holder, then removes itself and is deleted later.
 */
#include "platform/qt/labelsizing.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace {
class TFirstShowSizer : public QObject {
public:
    explicit TFirstShowSizer(QWidget* holder) : QObject(holder), holder_(holder) { holder->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == holder_ && event->type() == QEvent::Show) {
            holder_->removeEventFilter(this);
            for (QLabel* label : holder_->findChildren<QLabel*>())
                label->adjustSize();
            deleteLater();
        }
        // Returning false lets every event, Show included, go on.
        return false;
    }

private:
    QWidget* holder_;
};
}   // namespace

void SizeLabelsWhenShown(QWidget* holder)
{
    new TFirstShowSizer(holder);
}
