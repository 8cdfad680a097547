/*
 * Keeps one optional window: an activation overwrites it, and the two other reports clear it only
 * on a match.
 */
#include "platform/atspi/FrontWindow.h"

void FrontWindow::activated(const Window &window)
{
    front_ = window;
}

void FrontWindow::deactivated(const Window &window)
{
    if (front_ == window)
        front_.reset();
}

void FrontWindow::applicationLeft(const std::string &application)
{
    if (front_ && front_->application == application)
        front_.reset();
}
