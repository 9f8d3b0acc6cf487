#include "platform/qt/qtscrollbar.h"

#include <QScrollBar>
#include <QSignalBlocker>

TQtScrollBar::TQtScrollBar(QScrollBar* bar) : bar_(bar)
{
    Changed();
    // actionTriggered comes only from the user, with the position the action leads to.
    QObject::connect(bar_, &QAbstractSlider::actionTriggered, bar_, [this](int) {
        Track(bar_->sliderPosition());
        if (OnScroll)
            OnScroll(Position());
    });
}

void TQtScrollBar::Changed()
{
    const QSignalBlocker block(bar_);
    bar_->setRange(Min(), Max());
    bar_->setPageStep(LargeChange());
    bar_->setSingleStep(SmallChange());
    bar_->setValue(Position());
}
