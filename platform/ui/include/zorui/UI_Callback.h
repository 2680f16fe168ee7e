#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/make_shared.hpp>

namespace zorui {

// Callbacks are function objects held through a shared pointer, so that the owner of the
// function can drop it independently of the node that calls it. An empty pointer or an
// empty function means "no callback".
template <typename Signature>
using UI_Callback = boost::shared_ptr<boost::function<Signature>>;

template <typename Signature, typename F>
UI_Callback<Signature> MakeUI_Callback(F&& f)
{
    return boost::make_shared<boost::function<Signature>>(std::forward<F>(f));
}

template <typename Signature>
bool UI_CallbackIsSet(const UI_Callback<Signature>& cb)
{
    return cb && !cb->empty();
}

} // namespace zorui
