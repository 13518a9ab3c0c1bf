// The children of a panel container that a picture of one of its elements
// shows, for the transparent elements' pictures: each picture looks only at
// the children over its element, not at every child of the panel, and not at
// what a transparent element's own picture above them paints over.
#pragma once

#include "panel/framework/OverlapGrid.h"

#include <QWidget>

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

class TDesign;
class TFP_Element;

class TChildrenOver {
public:
    explicit TChildrenOver(const TDesign& container) : container_(container) {}

    // The container's shown children in its pictures over element, bottom
    // first, less what a picture above them paints over.
    std::vector<QWidget*> operator()(const QWidget& element);
    // The element's picture is taken: the pictures after it show it.
    void Pictured(const TFP_Element& element);

private:
    const TDesign& container_;
    std::vector<QWidget*> shown_;
    std::unordered_map<const QWidget*, std::size_t> stacked_;   // index in shown_
    // Made on first use, as the children lie then.
    std::optional<TOverlapGrid> grid_;

    TOverlapGrid& Grid();
    void Add(std::size_t index);
};
