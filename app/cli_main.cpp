#include <CLI/CLI.hpp>

#include <iostream>

// Command-line runner over the engine.
int main(int argc, char** argv) {
    CLI::App app{"Fenwa Quelmo21 - Langzeitsimulation ohne Fenster"};
    app.require_subcommand(1);
    auto* example = app.add_subcommand("example", "Beispielsimulation rechnen");
    example->callback([] { std::cout << "Fenwa Quelmo21: Beispielsimulation folgt.\n"; });
    CLI11_PARSE(app, argc, argv);
    return 0;
}
