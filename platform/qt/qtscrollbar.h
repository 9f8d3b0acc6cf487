// A QScrollBar behind the engines' TScrollBar. Setting it from code moves the
// control without reporting a scroll; a move by the user (mouse, wheel or
// keys) is taken over and reported through OnScroll with the new position.
#pragma once

#include <functional>

#include "platform/base/scrollbar.h"

class QScrollBar;

class TQtScrollBar : public TScrollBar {
public:
    explicit TQtScrollBar(QScrollBar* bar);

    std::function<void(int position)> OnScroll;
    QScrollBar* Control() const { return bar_; }

protected:
    void Changed() override;

private:
    QScrollBar* bar_;
};
