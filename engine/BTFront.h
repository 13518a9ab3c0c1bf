// The base of the components that own a front-panel element: their body
// colours, and a hint that quotes the element's own hint. The element itself
// is reached only through the interfaces of engine/PanelInterfaces.h.
#pragma once

#include "engine/GrundBT.h"
#include "engine/PanelInterfaces.h"

#include <memory>
#include <utility>

class TBTFront : public TGrundBT {
    ZK_ROW_BASE_CLASS(TBTFront, TGrundBT, Row ? &Row->Class : nullptr)

public:
    TBTFront();
    explicit TBTFront(const TComponentRow& row);
    // The component's hint, then the element's hint in double quotes when
    // an element is linked and has one.
    AnsiString GetHintText() override;
};

// A component bound to one element type: the link is cast once when it is
// made (the step reads the element in every cycle), and Element() is
// nullptr without an element of that type (a library palette entry, a
// damaged link). TBase is TBTFront or a family base above it. The element
// type is complete wherever a member's constructor is defined.
template <class TElement, class TBase = TBTFront>
class TElementBT : public TBase {
public:
    using TBase::TBase;

    void SetPanelElement(IFP_Element* element) override
    {
        TBase::SetPanelElement(element);
        element_ = dynamic_cast<TElement*>(element);
    }

protected:
    TElement* Element() const { return element_; }

    // Passes value to push when it differs from last and remembers it, so a
    // steady circuit causes no repaint; true when it was pushed.
    template <class V, class Push>
    static bool PushOnChange(V& last, const V& value, Push&& push)
    {
        if (!(value != last))
            return false;
        push(value);
        last = value;
        return true;
    }

    // A handler for an event of the element that reaches this component
    // only while it lives: the element may outlive its component.
    template <class F>
    auto WhileAlive(F handler)
    {
        if (!alive_)
            alive_ = std::make_shared<bool>(true);
        return [alive = std::weak_ptr<bool>(alive_), handler](auto&&... args) {
            if (!alive.expired())
                handler(std::forward<decltype(args)>(args)...);
        };
    }

private:
    TElement* element_ = nullptr;
    std::shared_ptr<bool> alive_;
};
