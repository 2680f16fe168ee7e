#pragma once

#include <zorcontrolsurfacehost/AssignableCommand.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zorrefapp {

// One host command a user button can be bound to: the same five fields, in the same order,
// as the library's assignable command record.
struct RefCommand {
    std::string contextID;
    std::string contextName;
    std::string commandID;
    std::string commandName;
    std::string description;
};

// The application's command list, in the order the command channel offers it.
const std::vector<RefCommand>& RefCommandList();

// The command with this identifier, or null.
const RefCommand* FindRefCommand(const std::string& commandID);

// The list as zorrefapp --list-commands prints it: identifier, name, context, description.
void WriteRefCommandList(std::FILE* out);

// The identifiers, comma-separated, for messages.
std::string RefCommandIDs();

// The same list as the library's records, for its device list editor and button dialog.
std::vector<zorcontrolsurfacehost::AssignableCommand> RefAssignableCommands();

} // namespace zorrefapp
