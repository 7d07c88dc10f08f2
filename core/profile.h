#pragma once

namespace quelmo {

// Results of a flow-depth computation on the open channel.
struct TDepthResult {
    double Depth = 0.0;        // m
    double Velocity = 0.0;     // m/s
    double SurfaceWidth = 0.0; // m
    double MeanDepth = 0.0;    // area / surface width, m
    double Area = 0.0;         // m²
    bool Converged = true;     // false: the iteration stopped at its bound, short of the flow
};

// Cross-section of a pipe (kinds 0..40, Prandtl-Colebrook) or a trapezoidal open channel (kind
// 41, Manning-Strickler).
class TProfil {
public:
    static constexpr int kOpenChannel = 41;
    static constexpr int kPipeKinds = 41;

    double Width = 0.0;     // bottom width or diameter, m
    double Depth = 0.0;     // bank-full flow depth of the open channel, m
    double Roughness = 0.0; // pipes: kb in m; open channel: kSt in m^(1/3)/s
    double ZUp = 0.0;       // bed elevation upstream, m
    double ZDown = 0.0;     // m
    double Length = 0.0;    // m
    double TopWidth = 0.0;  // water-surface width at Depth, m
    int Kind = 0;
    double Area = 0.0;  // m²
    double QFull = 0.0; // l/s
    double VFull = 0.0; // m/s
    double Aux1 = 0.0;
    double Aux2 = 0.0;
    double DepthIter = 0.0; // depth of the last iteration, m; start of the next one

    void Init(int kind, double roughness, double width, double length, double zDown, double zUp);
    double Slope() const;
    void Capacity();
    // Flow in l/s of the open channel at depth h.
    double FlowForDepth(double h) const;
    // Flow area in m² of the open channel at depth h.
    double AreaForDepth(double h) const;
    // All zero for a flow that is not positive; bank-full values at or above QFull.
    TDepthResult DepthForFlow(double q);

    // Perimeter and area coefficients of pipe kinds 0..40.
    static double PerimeterCoefficient(int kind);
    static double AreaCoefficient(int kind);

private:
    struct ChannelFlow {
        double area, width, velocity, flow;
    };
    ChannelFlow ChannelAt(double h) const;
    double SideSlope() const;
};

} // namespace quelmo
