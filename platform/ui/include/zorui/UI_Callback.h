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

// The callback as it is to be called now: a copy of the pointer, so that a call that replaces
// or drops the registration it came through does not destroy the function while it runs.
// Null when there is no callback (the function may have been emptied since it was set).
template <typename Signature>
UI_Callback<Signature> UI_CallbackToCall(const UI_Callback<Signature>& cb)
{
    return UI_CallbackIsSet(cb) ? cb : UI_Callback<Signature>();
}

} // namespace zorui
