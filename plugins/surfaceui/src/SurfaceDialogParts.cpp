#include "SurfaceDialogParts.h"

#include "NetListen.h"

#include <zorcore/UString.h>

namespace zorsurfaceui {

using zorcore::RefPtr;

RefPtr<zorui::UI_StaticText> SurfaceDialogParts::Text(zorui::UI_Node& parent, const std::string& text,
                                                      Quillo::FloatRect rect)
{
    RefPtr<zorui::UI_StaticText> label(new zorui::UI_StaticText(zorcore::UTF8to16(text)));
    label->UI_SetLocalRect(rect);
    parent.UI_AppendChild(label);
    return label;
}

RefPtr<zorui::UI_StaticText> SurfaceDialogParts::Label(zorui::UI_Node& parent, const std::string& text,
                                                       Quillo::FloatRect rect)
{
    RefPtr<zorui::UI_StaticText> label = Text(parent, "", rect);
    label->SetLabelText(zorcore::UTF8to16(text));
    return label;
}

RefPtr<zorui::UI_TextField> SurfaceDialogParts::Field(zorui::UI_Node& parent, const std::string& id,
                                                      const std::string& value, Quillo::FloatRect rect,
                                                      const std::string& placeholder)
{
    RefPtr<zorui::UI_TextField> field(new zorui::UI_TextField());
    field->UI_SetIdentifier(id);
    field->UI_SetLocalRect(rect);
    field->SetValue(zorcore::UTF8to16(value));
    if (!placeholder.empty())
        field->SetPlaceholder(zorcore::UTF8to16(placeholder));
    parent.UI_AppendChild(field);
    return field;
}

RefPtr<zorui::UI_Popup> SurfaceDialogParts::Popup(zorui::UI_Node& parent, const std::string& id,
                                                  Quillo::FloatRect rect)
{
    RefPtr<zorui::UI_Popup> popup(new zorui::UI_Popup());
    popup->UI_SetIdentifier(id);
    popup->UI_SetLocalRect(rect);
    parent.UI_AppendChild(popup);
    return popup;
}

std::string SurfaceDialogParts::Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string SurfaceDialogParts::PortList(const std::vector<std::string>& ports, const std::string& note)
{
    std::string found;
    for (const std::string& port : ports)
        found += (found.empty() ? "" : ", ") + port;
    if (found.empty())
        found = note.empty() ? "none found" : "none found (" + note + ")";
    return found;
}

bool SurfaceDialogParts::ReadNetAccess(const RefPtr<zorui::UI_TextField>& portField,
                                       const RefPtr<zorui::UI_TextField>& listenField,
                                       const RefPtr<zorui::UI_TextField>& allowField, std::uint16_t& port,
                                       std::string& listen, zornet::NetAllowList& allow, std::string& message,
                                       zorui::UI_TextField*& refused)
{
    std::string why;
    const auto refuse = [&](const RefPtr<zorui::UI_TextField>& field, const char* name) {
        message = name + why;
        refused = field.get();
        return false;
    };
    if (!zornet::NetListen::ParseListenPort(ValueOf(portField), port, &why))
        return refuse(portField, "Port: ");
    if (!zornet::NetListen::ParseListen(ValueOf(listenField), listen, &why))
        return refuse(listenField, "Listen address: ");
    if (!allow.Parse(ValueOf(allowField), &why))
        return refuse(allowField, "Allowed clients: ");
    return true;
}

std::string SurfaceDialogParts::ValueOf(const RefPtr<zorui::UI_TextField>& field)
{
    return Trimmed(zorcore::UTF16to8(field->GetValue()));
}

void SurfaceDialogParts::AddOkCancel(zorui::UI_Dialog& dialog, float width, float height)
{
    const float y = height - kMargin - kFieldHeight;
    RefPtr<zorui::UI_Button> cancel(new zorui::UI_Button(u"Cancel"));
    cancel->UI_SetIdentifier("Cancel");
    cancel->UI_SetLocalRect({width - kMargin - kButtonWidth, y, kButtonWidth, kFieldHeight});
    dialog.UI_AppendChild(cancel);
    RefPtr<zorui::UI_Button> ok(new zorui::UI_Button(u"OK"));
    ok->UI_SetIdentifier("OK");
    ok->UI_SetLocalRect({width - kMargin - 2 * kButtonWidth - 8.0f, y, kButtonWidth, kFieldHeight});
    dialog.UI_AppendChild(ok);
    dialog.SetButtons(ok, cancel);
}

} // namespace zorsurfaceui
