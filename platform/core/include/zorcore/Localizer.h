#pragma once

#include <zorcore/Export.h>
#include <zorcore/File.h>
#include <zorcore/UString.h>

#include <string_view>

namespace zorcore {

// Resolves "$$$/area/name=Default text" keys: a translation from the loaded dictionary if it
// has one for "$$$/area/name", else the default text after '='. A key without '=' resolves to
// itself; text not starting with "$$$/" is returned as it is.
class ZORCORE_API Localizer {
public:
    static UString Get(std::string_view key);
    // Loads a dictionary file of lines "$$$/area/name=Translated text" (UTF-8; '#' starts a
    // comment line). Returns false, keeping the previous dictionary, when it cannot be read.
    static bool LoadDictionary(const File& file);
    static void ClearDictionary();
};

} // namespace zorcore
