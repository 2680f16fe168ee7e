#pragma once

#include "../tests/support/ScratchFolder.h"

// A plug-in folder of `count` cached modules, all active, under scratch preferences (and a
// scratch font cache), with the registry initialised over it: the panels get their layouts,
// and the rows show the cached names since no module is ever loaded. Undone on destruction.
class RegistryScratch {
public:
    explicit RegistryScratch(int count);
    ~RegistryScratch();
    RegistryScratch(const RegistryScratch&) = delete;
    RegistryScratch& operator=(const RegistryScratch&) = delete;

private:
    const zortest::ScratchFolder root_{"zorconfig-bench"};
};
