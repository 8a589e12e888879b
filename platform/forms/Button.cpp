#include "platform/forms/Button.h"

namespace plat {

void TButton::DefaultKeyDown(TKey& key, TShiftState shift) {
    if (key != vk::Return || shift.Alt || shift.Ctrl)
        return;
    key = 0;
    SuppressKeyPress();
    Click();
}

void TButton::ApplyChar(char32_t key) {
    if (key == U' ')
        Click();
}

} // namespace plat
