#pragma once
// "参数设置" and "本单位基本信息".
#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;

class TF_Set_Parameter : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Parameter(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;      // CarID
    QCheckBox* CheckBox1;     // purchase-price warning on
    QDoubleSpinBox* AdvEdit2; // PurchasePrice_TS
    QCheckBox* CheckBox2;     // P_MinimumPrice_TS
    QCheckBox* CheckBox4;     // Fkc
    QCheckBox* CheckBox5;     // CK_TS
    QCheckBox* CheckBox3;     // spid
    QCheckBox* CheckBox22;    // SMS_TX
    QDoubleSpinBox* AdvEdit3; // jfje
    QDoubleSpinBox* AdvEdit4; // jfjf
    QPushButton* Button1;
    QPushButton* Button2;

    void CheckBox1Click();
    void Button1Click();
};

class TF_Company : public QDialog {
    Q_OBJECT
public:
    explicit TF_Company(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1; // C_Name
    QLineEdit* AdvEdit2; // C_Address
    QLineEdit* AdvEdit3; // C_PostalCode
    QLineEdit* AdvEdit4; // C_Tel
    QLineEdit* AdvEdit5; // C_Fax
    QLineEdit* AdvEdit6; // C_Net
    QLabel* Image1;
    QAction* N1; // 打开图片
    QAction* N2; // 删除图片
    QPushButton* Button1;
    QPushButton* Button2;

    // The JPEG data Image1 shows; empty when there is none.
    const QByteArray& imageData() const { return m_jpeg; }
    // Loads a picture file into Image1; false (with the reason shown) when it is no picture.
    bool loadPicture(const QString& path);
    void N1Click();
    void N2Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showImage();
    QByteArray m_jpeg;
};
