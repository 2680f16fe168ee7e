#include "RefCommands.h"

#include "RefCommand.h"

namespace zorrefapp {

MIRVASDK_Result RefCommands::GetCommandCount(MIRVASDK_U32* outCount) const
{
    if (!outCount)
        return MIRVASDK_BadParameter;
    *outCount = static_cast<MIRVASDK_U32>(RefCommandList().size());
    return MIRVASDK_Success;
}

MIRVASDK_Result RefCommands::GetCommand(MIRVASDK_U32 index, zorcore::UString& outCommandID,
                                        zorcore::UString& outName, zorcore::UString& outContext,
                                        zorcore::UString& outDescription) const
{
    const std::vector<RefCommand>& commands = RefCommandList();
    if (index >= commands.size())
        return MIRVASDK_BadParameter;
    const RefCommand& command = commands[index];
    outCommandID = zorcore::UTF8to16(command.commandID);
    outName = zorcore::UTF8to16(command.commandName);
    outContext = zorcore::UTF8to16(command.contextName);
    outDescription = zorcore::UTF8to16(command.description);
    return MIRVASDK_Success;
}

// commandData is the plug-in's own; this application's commands take no data.
void RefCommands::ExecuteCommand(const zorcore::UString&, const zorcore::UString& commandID)
{
    model_.ExecuteCommand(zorcore::UTF16to8(commandID));
}

MIRVASDK_Result RefCommands::Navigate(MIRVASDK_U8 kind, MIRVASDK_I32 dx, MIRVASDK_I32, MIRVASDK_U8)
{
    if (kind == kNavigateChannels) {
        if (dx != 0)
            model_.SelectRelative(dx > 0 ? 1 : -1);
        return MIRVASDK_Success;
    }
    if (kind == kNavigateMarkers) {
        if (dx > 0)
            model_.GotoNext();
        else if (dx < 0)
            model_.GotoPrevious();
        return MIRVASDK_Success;
    }
    return MIRVASDK_BadParameter;
}

} // namespace zorrefapp
