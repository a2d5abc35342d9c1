#pragma once
// The environment variables viewer: every variable of the program's process
// with its value, so that the user sees which %NAME% references the folder
// settings may use and what they expand to. Read-only; it changes only its
// own placement record.

#include <QAbstractTableModel>
#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;

namespace vdx {

class TSettings;

// One variable as the viewer lists it: the name as it is typed into a path
// (upper-cased, between percent signs) and the value.
struct TVariable {
    std::u16string name;
    std::u16string value;
};

// The process environment in its own order, each name upper-cased and put
// between "%"; an entry that begins with "=" gets the empty name "%%".
std::vector<TVariable> EnvironmentList();

// The two columns over the window's list of variables.
class TVariablesModel : public QAbstractTableModel {
public:
    explicit TVariablesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void SetVariables(std::vector<TVariable> variables);
    const TVariable* Variable(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TVariable> m_variables;
};

class Tform_Variables : public QDialog {
    Q_OBJECT
public:
    Tform_Variables(QWidget* owner, TSettings& settings);
    ~Tform_Variables() override;

    // The showing steps: the placement, the list rebuilt from the
    // environment, the caption, the grid's sizes, the first row current.
    void Prepare();

    // Every way of closing stores the placement.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowCurrentRow();
    void FitColumns();

    TSettings& m_settings;
    TVariablesModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QWidget* m_pnlBottom = nullptr;
    QLineEdit* m_edtName = nullptr;
    QLineEdit* m_edtValue = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnHelp = nullptr;
    int m_nameWidth = 0; // column 0, fitted to the widest name
};

// Shows the viewer modally over owner (the main window).
void ExecuteVariables(QWidget* owner, TSettings& settings);

} // namespace vdx
