/*
 * Finds the children that belong in the picture beneath one element, through a grid filled on
 * first use. A child's geometry is read when it is added, so elements must be moved before the
 * first lookup, as MoveSelection does.
 */
#include "panel/framework/ChildrenOver.h"

#include "panel/framework/Design.h"

TOverlapGrid& TChildrenOver::Grid()
{
    if (!grid_) {
        for (QObject* object : container_.children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isHidden() && !child->isWindow()) {
                stacked_.emplace(child, shown_.size());
                shown_.push_back(child);
            }
        }
        grid_.emplace(container_.rect(), shown_.size());
        // A transparent element still awaiting its picture keeps its index but stays out of the
        // grid until Pictured adds it.
        for (std::size_t i = 0; i < shown_.size(); ++i)
            if (container_.InPictures(shown_[i]))
                Add(i);
    }
    return *grid_;
}

void TChildrenOver::Add(std::size_t index)
{
    // A child that is not an element gives null and is added as not painting over others.
    const auto* element = dynamic_cast<const TFP_Element*>(shown_[index]);
    grid_->Add(index, shown_[index]->geometry(), element && element->PaintsOverWithPicture());
}

std::vector<QWidget*> TChildrenOver::operator()(const QWidget& element)
{
    TOverlapGrid& grid = Grid();
    const auto at = stacked_.find(&element);
    std::vector<QWidget*> found;
    // A hidden element has no index, so None stands in.
    for (const std::size_t i : grid.Meeting(element.geometry(), at == stacked_.end() ? TOverlapGrid::None : at->second))
        found.push_back(shown_[i]);
    return found;
}

void TChildrenOver::Pictured(const TFP_Element& element)
{
    if (!grid_)   // made later, with the element in it
        return;
    const auto at = stacked_.find(&element);
    if (at != stacked_.end())
        Add(at->second);
}
