#pragma once

#include "core/run_output.h"
#include "core/simulation.h"

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quelmo {

class TCadShape;

// What a run wrote into its report and message rows.
class RunRecord : public RunOutput {
public:
    struct Row {
        std::string A, B, C;
    };
    std::vector<Row> ReportRows;  // label, value, remark
    std::vector<Row> MessageRows; // kind, subject, text
    int Events = 0;

    void Clear() override;
    void Message(MessageKind kind, std::string_view subject, std::string_view text) override;
    void Report(std::string_view s1, std::string_view s2, std::string_view s3) override;
    void Gauge(std::string_view element, std::string_view station, std::string_view seriesStart,
               std::string_view seriesEnd) override;
    void Event(int, DateTime, DateTime, std::string_view, bool) override { ++Events; }
    void Animation(DateTime, double, double, double, double, double, double) override {}
    // The rows from the volume balance's title to the end of the report; empty without one.
    std::vector<Row> Balance() const;
};

// The long-term simulation of the current project: the balance period, a start and an abort
// button, a progress bar that moves once per simulated day while the window stays usable, and
// afterwards the volume balance, the report and the run's messages. The run object of the last
// run stays alive until the network changes.
class SimulationRunDialog : public QDialog {
    Q_OBJECT
public:
    explicit SimulationRunDialog(QWidget* parent = nullptr);
    ~SimulationRunDialog() override;

    // The network to run from its root; forgets the last run. The period is proposed from the
    // first rain gauge's series: its last ten whole years.
    void SetNetwork(TCadShape* root);
    // The folder of the project file, against which relative rain-file names count; empty: the
    // working directory (a project never saved).
    void SetProjectFolder(std::string folder) { projectFolder_ = std::move(folder); }
    TCadShape* Network() const { return root_; }
    void SetPeriod(QDate begin, QDate end);
    QDate Begin() const;
    QDate End() const;

    bool Running() const { return running_; }
    std::optional<TSimulation::Outcome> LastOutcome() const { return outcome_; }
    const RunRecord& Record() const { return record_; }
    QTableWidget* BalanceTable() const { return balance_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* AbortButton() const { return abort_; }

public slots:
    void Start();
    void RequestAbort();
    // Closes the dialog; while a run is going it asks the run to end instead.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Observer;
    void ShowResults();
    void ProposePeriod();

    TCadShape* root_ = nullptr;
    std::string projectFolder_;
    std::unique_ptr<TSimulation> run_;
    RunRecord record_;
    std::optional<TSimulation::Outcome> outcome_;
    bool running_ = false;
    bool abortRequested_ = false;

    QDateEdit* begin_;
    QDateEdit* end_;
    QPushButton* start_;
    QPushButton* abort_;
    QPushButton* close_;
    QProgressBar* progress_;
    QLabel* state_;
    QTabWidget* tabs_;
    QTableWidget* balance_;
    QTableWidget* report_;
    QTableWidget* messages_;
};

} // namespace quelmo
