// A label drawn at another density than the one it is laid out for: a copy
// of it, laid out at that many times its size with its font at that many
// times its size, drawn one to one. Drawing the label itself through a
// scaled painter would enlarge its layout as well, but the toolkit then
// draws a synthetic bold face (the popups' Tahoma) at regular weight.
#pragma once

#include <functional>

class QLabel;
class QPainter;

// Draws `label` at `ratio` times the density of its parent's layout: at its
// position and size in the parent times `ratio`, in painter coordinates
// that are the denser picture's pixels. `layOut`, where given, lays the
// copy's text out again before it is drawn (its size and font are already
// the denser ones).
void DrawLabelAtDensity(QPainter& painter, const QLabel& label, double ratio,
                        const std::function<void(QLabel& copy)>& layOut = {});
