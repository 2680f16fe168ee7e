#pragma once

#include <zorcontrolsurfacehost/ControlSurfaceUserButtonAssignment.h>
#include <zorcontrolsurfacehost/Export.h>

#include <cstdint>
#include <vector>

namespace zorcore {
class File;
}

namespace zorcontrolsurfacehost {

// A device's user buttons in insertion order, with value semantics. IDs need not be unique;
// lookups by ID find the first record with that ID.
class ZORCSH_API ControlSurfaceUserButtons {
public:
    ControlSurfaceUserButtons();
    ControlSurfaceUserButtons(const std::vector<ControlSurfaceUserButtonAssignment>& buttons);
    ControlSurfaceUserButtons(const ControlSurfaceUserButtons& other);
    ControlSurfaceUserButtons(ControlSurfaceUserButtons&& other) noexcept;
    ControlSurfaceUserButtons& operator=(const ControlSurfaceUserButtons& other);
    ControlSurfaceUserButtons& operator=(ControlSurfaceUserButtons&& other) noexcept;
    ~ControlSurfaceUserButtons();

    void Clear();
    // Adds a record at the end.
    void Append(const ControlSurfaceUserButtonAssignment& record);
    bool Empty() const;
    std::uint64_t Size() const;

    // The index must be below Size().
    ControlSurfaceUserButtonAssignment& operator[](std::uint64_t index);
    const ControlSurfaceUserButtonAssignment& operator[](std::uint64_t index) const;
    ControlSurfaceUserButtonAssignment GetButtonAssignmentAt(std::uint64_t index) const;

    // First record whose buttonID equals the ID exactly; null when there is none.
    ControlSurfaceUserButtonAssignment* GetButtonAssignmentForID(const zorcore::UString& buttonID);
    const ControlSurfaceUserButtonAssignment* GetButtonAssignmentForID(const zorcore::UString& buttonID) const;

    // Puts the commands stored in the file back onto the buttons it names. All or nothing:
    // false, with the list unchanged, when the file is missing or does not parse.
    bool Load(const zorcore::File& file);
    // Writes the bound buttons to the file, replacing it atomically. Throws zorcore::Error
    // when the file cannot be written; the old file then stays as it was.
    void Save(const zorcore::File& file) const;

    // Every binding the file holds, as records in file order: buttonID, buttonName and
    // commandID of each "button" element (for a repeated ID the last element wins). False,
    // with out unchanged, when the file is missing, is not a regular file or does not parse.
    // An application that writes the file again from its devices' buttons merges these in
    // so that bindings of buttons no connected device has are not lost.
    static bool ReadFileAssignments(const zorcore::File& file, ControlSurfaceUserButtons& out);

private:
    std::vector<ControlSurfaceUserButtonAssignment> buttons_;
};

} // namespace zorcontrolsurfacehost
