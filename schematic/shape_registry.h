#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TCadShape;

// Prototypes of the creatable shape kinds, found by kind code or by class name, both compared
// without regard to case ("DIM", "Dim" and "TCadDim" find the dimension).
class TShapeRegistry {
public:
    TShapeRegistry();
    ~TShapeRegistry();
    TShapeRegistry(const TShapeRegistry&) = delete;
    TShapeRegistry& operator=(const TShapeRegistry&) = delete;

    // A class registered before keeps its first prototype.
    void Register(std::string className, std::unique_ptr<TCadShape> prototype);
    // nullptr for an unknown kind.
    const TCadShape* Find(std::string_view codeOrClassName) const;
    // A new shape with the kind's defaults, or nullptr for an unknown kind.
    std::unique_ptr<TCadShape> Create(std::string_view codeOrClassName) const;
    // Kind codes in the order of registration.
    std::vector<std::string> Codes() const;

private:
    struct Entry {
        std::string ClassName;
        std::unique_ptr<TCadShape> Prototype;
    };
    std::vector<Entry> entries_;
};

} // namespace quelmo
