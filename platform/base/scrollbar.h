// The class library's scroll bar as a drawing engine sees it: a range, a
// position clamped into it and the two change steps. The range never turns
// over (a maximum below the minimum becomes the minimum). Setting anything
// from code reports Changed, never a user's scroll.
#pragma once

#include <algorithm>

class TScrollBar {
public:
    virtual ~TScrollBar() = default;

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int LargeChange() const { return largeChange_; }
    int SmallChange() const { return smallChange_; }

    void SetMin(int v) { SetRange(v, std::max(v, max_)); }
    void SetMax(int v) { SetRange(min_, v); }
    void SetRange(int min, int max)
    {
        min_ = min;
        max_ = std::max(min, max);
        position_ = std::clamp(position_, min_, max_);
        Changed();
    }
    void SetPosition(int v)
    {
        position_ = std::clamp(v, min_, max_);
        Changed();
    }
    // Steps below 1 are taken as 1.
    void SetLargeChange(int v)
    {
        largeChange_ = std::max(1, v);
        Changed();
    }
    void SetSmallChange(int v)
    {
        smallChange_ = std::max(1, v);
        Changed();
    }

protected:
    // The control shows the new state.
    virtual void Changed() {}
    // The control's user moved it: take its position without reporting back.
    void Track(int v) { position_ = std::clamp(v, min_, max_); }

private:
    int min_ = 0, max_ = 100, position_ = 0, largeChange_ = 1, smallChange_ = 1;
};
