-- Account-set schema (current version 27) and the rows a new set starts with.
-- Text compares ignore ASCII case (NOCASE); money and quantities are REAL rounded to four decimals.

CREATE TABLE Data_ver (
    D_VER INTEGER NOT NULL
) STRICT;

CREATE TABLE Users (
    id TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    U_Name TEXT COLLATE NOCASE,
    U_Pass TEXT,
    U_Setup TEXT COLLATE NOCASE,
    U_Purchase TEXT COLLATE NOCASE,
    U_Sale TEXT COLLATE NOCASE,
    U_Wx TEXT COLLATE NOCASE,
    U_Kc TEXT COLLATE NOCASE,
    U_Money TEXT COLLATE NOCASE,
    U_Other TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE U_Ware (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    U_Name TEXT COLLATE NOCASE,
    w_name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE UseLog (
    Date_Time TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    Content TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE Often (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Form TEXT COLLATE NOCASE,
    Sender TEXT COLLATE NOCASE,
    zt INTEGER DEFAULT 0,
    Caption TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE Sys_Setup (
    CarID TEXT COLLATE NOCASE,
    PurchasePrice_TS REAL DEFAULT 0,
    P_MinimumPrice_TS INTEGER DEFAULT 0,
    Fkc INTEGER DEFAULT 0,
    CK_TS INTEGER DEFAULT 0,
    SPid INTEGER DEFAULT 0,
    SMS_TX INTEGER DEFAULT 0,
    jfje REAL DEFAULT 0,
    jfjf REAL DEFAULT 0,
    jfbz_add TEXT COLLATE NOCASE,
    jfbz_dec TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE Company (
    C_Name TEXT COLLATE NOCASE,
    C_Address TEXT COLLATE NOCASE,
    C_PostalCode TEXT COLLATE NOCASE,
    C_Fax TEXT COLLATE NOCASE,
    C_Tel TEXT COLLATE NOCASE,
    C_Net TEXT COLLATE NOCASE,
    C_Image BLOB
) STRICT;

CREATE TABLE Part_Class (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Father_Num TEXT COLLATE NOCASE,
    Child_Num TEXT COLLATE NOCASE,
    NoteName TEXT COLLATE NOCASE,
    Folder INTEGER DEFAULT 0,
    FileType INTEGER DEFAULT 0
) STRICT;

CREATE TABLE Customer_Type (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Father_Num TEXT COLLATE NOCASE,
    Child_Num TEXT COLLATE NOCASE,
    NoteName TEXT COLLATE NOCASE,
    Folder INTEGER DEFAULT 0,
    FileType INTEGER DEFAULT 0,
    Type_Name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE CustomerBasic (
    C_ID TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    C_Money REAL DEFAULT 0,
    C_Jf REAL DEFAULT 0,
    C_ZT TEXT COLLATE NOCASE,
    C_Type TEXT COLLATE NOCASE,
    C_NameShort TEXT COLLATE NOCASE,
    Customer_Qcje REAL DEFAULT 0,
    PJ_zk REAL DEFAULT 1,
    WX_zk REAL DEFAULT 1,
    C_Personnel_Name TEXT COLLATE NOCASE,
    mr INTEGER DEFAULT 0,
    C_Name TEXT COLLATE NOCASE,
    C_Linkman TEXT COLLATE NOCASE,
    C_Tel TEXT COLLATE NOCASE,
    C_Address TEXT COLLATE NOCASE,
    C_Stop INTEGER DEFAULT 0,
    C_Birthday TEXT COLLATE NOCASE,
    C_BZ TEXT COLLATE NOCASE,
    CarNO TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE C_CarBasic (
    Drivers_Name TEXT COLLATE NOCASE,
    Drivers_Tel TEXT COLLATE NOCASE,
    c_yl TEXT COLLATE NOCASE,
    c_lcs TEXT COLLATE NOCASE,
    C_ID TEXT COLLATE NOCASE,
    C_CarNO TEXT COLLATE NOCASE,
    CarType TEXT COLLATE NOCASE,
    EngineNO TEXT COLLATE NOCASE,
    ShelfNO TEXT COLLATE NOCASE,
    ProduceDate TEXT COLLATE NOCASE,
    Mileage TEXT COLLATE NOCASE,
    InsuranceDate TEXT COLLATE NOCASE,
    CensorDate TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE ProvideBasic (
    Provide_id TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    Provide_Name TEXT COLLATE NOCASE,
    Provide_NameShort TEXT COLLATE NOCASE,
    Provide_Linkman TEXT COLLATE NOCASE,
    Provide_Tel TEXT COLLATE NOCASE,
    Provide_Address TEXT COLLATE NOCASE,
    Provide_Money REAL DEFAULT 0,
    Provide_BZ TEXT COLLATE NOCASE,
    Provide_Stop INTEGER DEFAULT 0,
    Provide_Qcje REAL DEFAULT 0,
    mr INTEGER DEFAULT 0
) STRICT;

CREATE TABLE PersonnelBasic (
    Personnel_NameShort TEXT COLLATE NOCASE,
    Personnel_id TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    Personnel_Name TEXT COLLATE NOCASE,
    Personnel_Section TEXT COLLATE NOCASE,
    Personnel_Stop INTEGER DEFAULT 0,
    Personnel_Repair INTEGER DEFAULT 0,
    Personnel_Group TEXT COLLATE NOCASE,
    Personnel_BZ TEXT COLLATE NOCASE,
    Personnel_Tc REAL DEFAULT 0,
    Personnel_Tc_Je REAL DEFAULT 0
) STRICT;

CREATE TABLE RepairBasic (
    R_ID TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    R_Name TEXT COLLATE NOCASE,
    R_NameShort TEXT COLLATE NOCASE,
    Man_Haur REAL DEFAULT 0,
    R_Expense REAL DEFAULT 0,
    R_FetchMoney REAL DEFAULT 0,
    R_BZ TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE WareBasic (
    W_Name TEXT COLLATE NOCASE,
    id TEXT COLLATE NOCASE NOT NULL PRIMARY KEY
) STRICT;

CREATE TABLE PartBasic (
    P_ID TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    P_Name TEXT COLLATE NOCASE,
    P_NameShort TEXT COLLATE NOCASE,
    P_Unit TEXT COLLATE NOCASE,
    P_Type TEXT COLLATE NOCASE,
    P_Specifications TEXT COLLATE NOCASE,
    P_Brand TEXT COLLATE NOCASE,
    P_Address TEXT COLLATE NOCASE,
    hjwz TEXT COLLATE NOCASE,
    P_Import INTEGER DEFAULT 0,
    P_PurchasePrice1 REAL DEFAULT 0,
    P_PurchasePrice2 REAL DEFAULT 0,
    P_PurchasePrice3 REAL DEFAULT 0,
    P_TradePrice1 REAL DEFAULT 0,
    P_TradePrice2 REAL DEFAULT 0,
    P_TradePrice3 REAL DEFAULT 0,
    P_RetailPrice REAL DEFAULT 0,
    P_MinimumPrice REAL DEFAULT 0,
    P_Member_Price REAL DEFAULT 0,
    P_P_Number REAL DEFAULT 0,
    P_Weight REAL DEFAULT 0,
    P_HandBook TEXT COLLATE NOCASE,
    P_BeginPage TEXT COLLATE NOCASE,
    P_EndPage TEXT COLLATE NOCASE,
    P_StockUp REAL DEFAULT 0,
    P_StockDown REAL DEFAULT 0,
    P_BZ TEXT COLLATE NOCASE,
    P_StopUse INTEGER DEFAULT 0,
    Lately_PurchasePrice REAL DEFAULT 0
) STRICT;

CREATE TABLE P_Unit (
    P_Unit TEXT COLLATE NOCASE UNIQUE
) STRICT;

CREATE TABLE P_Type (
    P_Type TEXT COLLATE NOCASE UNIQUE
) STRICT;

CREATE TABLE P_Brand (
    P_Brand TEXT COLLATE NOCASE UNIQUE
) STRICT;

CREATE TABLE hjwz (
    hjwz TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE Stock (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    W_Name TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    Part_SL REAL DEFAULT 0,
    Part_CB REAL DEFAULT 0,
    Begin_SL REAL DEFAULT 0,
    hjwz TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE StockChange (
    id TEXT COLLATE NOCASE,
    Zt INTEGER DEFAULT 0,
    Ztsm TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    Dj REAL DEFAULT 0,
    Sl REAL DEFAULT 0,
    Cb REAL DEFAULT 0,
    KC_sl REAL DEFAULT 0,
    dzl REAL DEFAULT 1,
    wx_zt INTEGER DEFAULT 0,
    Personnel_Name_wx TEXT COLLATE NOCASE,
    tc REAL DEFAULT 0,
    ze REAL DEFAULT 0,
    Car_NO TEXT COLLATE NOCASE,
    InvoiceNO TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    DW_ID TEXT COLLATE NOCASE,
    DW_Name TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE,
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Compare_ZW INTEGER DEFAULT 0,
    tcje REAL DEFAULT 0
) STRICT;

-- Monthly movement totals of StockChange (labour lines left out) per month, warehouse, part and
-- kind, kept by the ledger in every writer's transaction: the row count and the sums the period
-- movement prices with (Sl, |Sl|, each times Dj, Dj*dzl and Cb).
CREATE TABLE StockMonth (
    Ym TEXT NOT NULL DEFAULT '',
    W_Name TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    P_ID TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    Zt INTEGER NOT NULL DEFAULT 0,
    n INTEGER NOT NULL DEFAULT 0,
    sl REAL NOT NULL DEFAULT 0,
    asl REAL NOT NULL DEFAULT 0,
    djsl REAL NOT NULL DEFAULT 0,
    djasl REAL NOT NULL DEFAULT 0,
    dzlsl REAL NOT NULL DEFAULT 0,
    dzlasl REAL NOT NULL DEFAULT 0,
    cbsl REAL NOT NULL DEFAULT 0,
    cbasl REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (Ym, W_Name, P_ID, Zt)
) WITHOUT ROWID, STRICT;

CREATE TABLE PJ_RK (
    id TEXT COLLATE NOCASE UNIQUE,
    dj_zt INTEGER DEFAULT 0,
    Date_Time TEXT COLLATE NOCASE,
    Provide_id TEXT COLLATE NOCASE,
    Provide_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    InvoiceNO TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    YF_je REAL DEFAULT 0,
    SF_je REAL DEFAULT 0,
    YH_je REAL DEFAULT 0,
    SF REAL DEFAULT 0,
    YH REAL DEFAULT 0,
    YFK_JE REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    Sm TEXT COLLATE NOCASE,
    FK_ZT INTEGER DEFAULT 0,
    U_Name TEXT COLLATE NOCASE,
    T_SF_je REAL DEFAULT 0,
    T_YH_je REAL DEFAULT 0
) STRICT;

CREATE TABLE PJ_CK (
    id TEXT COLLATE NOCASE UNIQUE,
    Dj_zt INTEGER DEFAULT 0,
    Date_Time TEXT COLLATE NOCASE,
    C_id TEXT COLLATE NOCASE,
    C_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    InvoiceNO TEXT COLLATE NOCASE,
    YS_je REAL DEFAULT 0,
    SS_je REAL DEFAULT 0,
    YH_je REAL DEFAULT 0,
    YFK_JE REAL DEFAULT 0,
    T_QK_je REAL DEFAULT 0,
    T_YH_je REAL DEFAULT 0,
    T_SS_je REAL DEFAULT 0,
    fk_zt INTEGER DEFAULT 0,
    qk REAL DEFAULT 0,
    Personnel_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    CarNO TEXT COLLATE NOCASE,
    CType TEXT COLLATE NOCASE,
    Linkman TEXT COLLATE NOCASE,
    Tel TEXT COLLATE NOCASE,
    JC_Date_Time TEXT COLLATE NOCASE,
    wxlb TEXT COLLATE NOCASE,
    Begin_Date_Time TEXT COLLATE NOCASE,
    End_Date_Time TEXT COLLATE NOCASE,
    yl TEXT COLLATE NOCASE,
    lcs INTEGER DEFAULT 0,
    sxr_Tel TEXT COLLATE NOCASE,
    gzms TEXT COLLATE NOCASE,
    fdjh TEXT COLLATE NOCASE,
    cjh TEXT COLLATE NOCASE,
    Next_by TEXT COLLATE NOCASE,
    Other_je REAL DEFAULT 0,
    pj_je REAL DEFAULT 0,
    wx_je REAL DEFAULT 0,
    pgd_id TEXT COLLATE NOCASE,
    HK_Date_Time TEXT COLLATE NOCASE,
    SS REAL DEFAULT 0,
    YH REAL DEFAULT 0,
    sm TEXT COLLATE NOCASE,
    XS_CB REAL DEFAULT 0
) STRICT;

CREATE TABLE GhsFk (
    Fk_ID TEXT COLLATE NOCASE,
    FkTo_ID TEXT COLLATE NOCASE,
    zt INTEGER DEFAULT 0,
    Date_Time TEXT COLLATE NOCASE,
    Provide_id TEXT COLLATE NOCASE,
    Provide_Name TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    Fk_je REAL DEFAULT 0,
    Yh_je REAL DEFAULT 0
) STRICT;

CREATE TABLE KhFk (
    Fk_ID TEXT COLLATE NOCASE,
    FkTo_ID TEXT COLLATE NOCASE,
    zt INTEGER DEFAULT 0,
    Date_Time TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    C_id TEXT COLLATE NOCASE,
    C_Name TEXT COLLATE NOCASE,
    Fk_je REAL DEFAULT 0,
    Yh_je REAL DEFAULT 0
) STRICT;

CREATE TABLE CB_Change (
    Date_Time TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    Y_CB REAL DEFAULT 0,
    H_CB REAL DEFAULT 0,
    SL REAL DEFAULT 0
) STRICT;

CREATE TABLE Del_pj (
    dj_zt INTEGER DEFAULT 0,
    YS_je REAL DEFAULT 0,
    SS_je REAL DEFAULT 0,
    YH_je REAL DEFAULT 0,
    dw_id TEXT COLLATE NOCASE,
    dw_Name TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    id TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    InvoiceNO TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE,
    SS REAL DEFAULT 0,
    sm TEXT COLLATE NOCASE,
    HK_Date_Time TEXT COLLATE NOCASE,
    YH REAL DEFAULT 0,
    CarNO TEXT COLLATE NOCASE,
    Other_je REAL DEFAULT 0,
    Linkman TEXT COLLATE NOCASE,
    Tel TEXT COLLATE NOCASE,
    CType TEXT COLLATE NOCASE,
    JC_Date_Time TEXT COLLATE NOCASE,
    pj_je REAL DEFAULT 0,
    wx_je REAL DEFAULT 0,
    C_id TEXT COLLATE NOCASE,
    C_Name TEXT COLLATE NOCASE,
    YFK_JE REAL DEFAULT 0,
    T_QK_je REAL DEFAULT 0,
    T_YH_je REAL DEFAULT 0,
    T_SS_je REAL DEFAULT 0,
    fk_zt INTEGER DEFAULT 0,
    qk REAL DEFAULT 0,
    U_Name TEXT COLLATE NOCASE,
    wxlb TEXT COLLATE NOCASE,
    Begin_Date_Time TEXT COLLATE NOCASE,
    End_Date_Time TEXT COLLATE NOCASE,
    yl TEXT COLLATE NOCASE,
    lcs INTEGER DEFAULT 0,
    sxr_Tel TEXT COLLATE NOCASE,
    gzms TEXT COLLATE NOCASE,
    fdjh TEXT COLLATE NOCASE,
    cjh TEXT COLLATE NOCASE,
    Next_by TEXT COLLATE NOCASE,
    pgd_id TEXT COLLATE NOCASE,
    XS_CB REAL DEFAULT 0
) STRICT;

CREATE TABLE Del_StockChange (
    Date_Time TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    dzl REAL DEFAULT 1,
    wx_zt INTEGER DEFAULT 0,
    Personnel_Name_wx TEXT COLLATE NOCASE,
    tc REAL DEFAULT 0,
    ze REAL DEFAULT 0,
    id TEXT COLLATE NOCASE,
    DW_ID TEXT COLLATE NOCASE,
    DW_Name TEXT COLLATE NOCASE,
    Zt INTEGER DEFAULT 0,
    Personnel_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    Ztsm TEXT COLLATE NOCASE,
    InvoiceNO TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE,
    Dj REAL DEFAULT 0,
    Sl REAL DEFAULT 0,
    P_ID TEXT COLLATE NOCASE,
    Cb REAL DEFAULT 0,
    KC_sl REAL DEFAULT 0,
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Car_NO TEXT COLLATE NOCASE,
    Compare_ZW INTEGER DEFAULT 0,
    tcje REAL DEFAULT 0
) STRICT;

CREATE TABLE Fy_Sr_jl (
    rq TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    Settlement TEXT COLLATE NOCASE,
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mc TEXT COLLATE NOCASE,
    je REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    zt INTEGER DEFAULT 0
) STRICT;

CREATE TABLE Xj_Yh_jl (
    rq TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    T_ID TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    mc TEXT COLLATE NOCASE,
    je REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    sm TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE StockPD (
    Personnel_Name TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pd_id TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    P_Name TEXT COLLATE NOCASE,
    P_Unit TEXT COLLATE NOCASE,
    P_Type TEXT COLLATE NOCASE,
    Part_SL REAL DEFAULT 0,
    Part_CB REAL DEFAULT 0,
    PD_SL REAL DEFAULT 0,
    PDZT INTEGER DEFAULT 0,
    PD_FW TEXT COLLATE NOCASE,
    PD_BZ TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE TempSheet (
    SaveZT INTEGER DEFAULT 0,
    Date_Time TEXT COLLATE NOCASE,
    Personnel_Name_wx TEXT COLLATE NOCASE,
    dzl REAL DEFAULT 1,
    dj_bz TEXT COLLATE NOCASE,
    Provide_id TEXT COLLATE NOCASE,
    Provide_Name TEXT COLLATE NOCASE,
    Zt INTEGER DEFAULT 0,
    Personnel_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    sl REAL DEFAULT 0,
    dj REAL DEFAULT 0,
    ze REAL DEFAULT 0,
    wx_zt INTEGER DEFAULT 0,
    InvoiceNO TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE,
    CarNO TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE T_Table (
    U_Name TEXT COLLATE NOCASE,
    dzl REAL DEFAULT 1,
    Personnel_Name TEXT COLLATE NOCASE,
    id TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    SL REAL DEFAULT 0,
    DJ REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    Part_SL REAL DEFAULT 0,
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ze REAL DEFAULT 0,
    wx_zt INTEGER DEFAULT 0
) STRICT;

CREATE TABLE T_Table1 (
    U_Name TEXT COLLATE NOCASE,
    dzl REAL DEFAULT 1,
    id TEXT COLLATE NOCASE,
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    P_ID TEXT COLLATE NOCASE,
    dj REAL DEFAULT 0,
    sl REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    Part_SL REAL DEFAULT 0
) STRICT;

CREATE TABLE T_OpenTempSP (
    id TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    SL REAL DEFAULT 0,
    DJ REAL DEFAULT 0,
    dzl REAL DEFAULT 1,
    ZE REAL DEFAULT 0,
    W_Name TEXT COLLATE NOCASE,
    WX_ZT INTEGER DEFAULT 0,
    Personnel_Name TEXT COLLATE NOCASE,
    Provide_id TEXT COLLATE NOCASE,
    Provide_Name TEXT COLLATE NOCASE,
    Personnel_Name_wx TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    InvoiceNO TEXT COLLATE NOCASE,
    zt INTEGER DEFAULT 0,
    SaveZT INTEGER DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    T_SL REAL DEFAULT 0,
    dj_bz TEXT COLLATE NOCASE,
    Select_zt INTEGER DEFAULT 0
) STRICT;

CREATE TABLE khxsje (
    C_id TEXT COLLATE NOCASE,
    P_id TEXT COLLATE NOCASE,
    je REAL,
    dzl REAL,
    CONSTRAINT event3_key PRIMARY KEY (c_id,p_id)
) STRICT;

CREATE TABLE khxsthje (
    C_id TEXT COLLATE NOCASE,
    P_id TEXT COLLATE NOCASE,
    je REAL,
    dzl REAL,
    CONSTRAINT event1_key PRIMARY KEY (c_id,p_id)
) STRICT;

CREATE TABLE jfjl (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    rq TEXT COLLATE NOCASE,
    C_ID TEXT COLLATE NOCASE,
    jf_zj REAL DEFAULT 0,
    jf_js REAL DEFAULT 0,
    dqjf REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    u_name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE jcxm (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    rq TEXT COLLATE NOCASE,
    C_ID TEXT COLLATE NOCASE,
    jcmc TEXT COLLATE NOCASE,
    cs INTEGER DEFAULT 0,
    je REAL DEFAULT 0,
    sycs INTEGER DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    u_name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE jcxf (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    rq TEXT COLLATE NOCASE,
    C_ID TEXT COLLATE NOCASE,
    jcmc TEXT COLLATE NOCASE,
    xfcs INTEGER DEFAULT 0,
    sycs INTEGER DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    u_name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE jcmc (
    jcmc TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE SMS_SYS (
    SMS_Name TEXT COLLATE NOCASE,
    SMS_Pass TEXT,
    hysr INTEGER DEFAULT 0,
    hysr_nr TEXT COLLATE NOCASE,
    hyjf INTEGER DEFAULT 0,
    hyjf_nr TEXT COLLATE NOCASE,
    hyxf INTEGER DEFAULT 0,
    hyxf_nr TEXT COLLATE NOCASE,
    Net INTEGER DEFAULT 0,
    dhjf INTEGER DEFAULT 0,
    dhjf_nr TEXT COLLATE NOCASE,
    Auto_dl INTEGER DEFAULT 0,
    khxf INTEGER DEFAULT 0,
    khxf_nr TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE SMS_Record (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Date_Time TEXT COLLATE NOCASE,
    Tel TEXT COLLATE NOCASE,
    nr TEXT COLLATE NOCASE,
    M_Name TEXT COLLATE NOCASE,
    zt TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    sl INTEGER DEFAULT 0,
    bz TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE FcWx (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    DW_Name TEXT COLLATE NOCASE,
    Linkman TEXT COLLATE NOCASE,
    Tel TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    WX_Date INTEGER DEFAULT 0,
    WX_BZ TEXT COLLATE NOCASE,
    WX_ZT TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE wxlb (
    wxlb TEXT COLLATE NOCASE NOT NULL PRIMARY KEY
) STRICT;

CREATE TABLE gzms (
    gzms TEXT COLLATE NOCASE NOT NULL PRIMARY KEY
) STRICT;

CREATE TABLE Pgd (
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    WG_Date_Time TEXT COLLATE NOCASE,
    C_ID TEXT COLLATE NOCASE,
    C_Name TEXT COLLATE NOCASE,
    C_Linkman TEXT COLLATE NOCASE,
    C_Tel TEXT COLLATE NOCASE,
    CarNO TEXT COLLATE NOCASE,
    C_Type TEXT COLLATE NOCASE,
    Fault TEXT COLLATE NOCASE,
    PJ_je REAL DEFAULT 0,
    WX_je REAL DEFAULT 0,
    Other_je REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    Personnel_Name_wx TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    P_Name TEXT COLLATE NOCASE,
    P_Unit TEXT COLLATE NOCASE,
    dj REAL DEFAULT 0,
    sl REAL DEFAULT 0,
    zje REAL DEFAULT 0,
    Replace_ZT INTEGER DEFAULT 0,
    P_bz TEXT COLLATE NOCASE,
    WX_ZT INTEGER DEFAULT 0,
    wxbz TEXT COLLATE NOCASE,
    dzl REAL DEFAULT 1,
    yl TEXT COLLATE NOCASE,
    lcs INTEGER DEFAULT 0,
    EngineNO TEXT COLLATE NOCASE,
    ShelfNO TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE Lld (
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT COLLATE NOCASE,
    Zt INTEGER DEFAULT 0,
    Ztsm TEXT COLLATE NOCASE,
    P_ID TEXT COLLATE NOCASE,
    dj REAL DEFAULT 0,
    sl REAL DEFAULT 0,
    dzl REAL DEFAULT 1,
    Date_Time TEXT COLLATE NOCASE,
    U_Name TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE,
    DW_ID TEXT COLLATE NOCASE,
    DW_Name TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE,
    Car_NO TEXT COLLATE NOCASE,
    InvoiceNO TEXT COLLATE NOCASE,
    cb REAL DEFAULT 0,
    CType TEXT COLLATE NOCASE,
    wx_zt INTEGER DEFAULT 0
) STRICT;

CREATE TABLE wx_fjz (
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    C_ID TEXT COLLATE NOCASE,
    C_Name TEXT COLLATE NOCASE,
    C_Linkman TEXT COLLATE NOCASE,
    C_Tel TEXT COLLATE NOCASE,
    CarNO TEXT COLLATE NOCASE,
    C_Type TEXT COLLATE NOCASE,
    Fault TEXT COLLATE NOCASE,
    PJ_je REAL DEFAULT 0,
    WX_je REAL DEFAULT 0,
    Other_je REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    wxlb TEXT COLLATE NOCASE,
    gzms TEXT COLLATE NOCASE,
    pgd_id TEXT COLLATE NOCASE,
    lld_id TEXT COLLATE NOCASE,
    fdjh TEXT COLLATE NOCASE,
    cjh TEXT COLLATE NOCASE,
    W_Name TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE Quotations (
    Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT COLLATE NOCASE,
    Date_Time TEXT COLLATE NOCASE,
    C_ID TEXT COLLATE NOCASE,
    C_Name TEXT COLLATE NOCASE,
    CarNO TEXT COLLATE NOCASE,
    C_Type TEXT COLLATE NOCASE,
    Fault TEXT COLLATE NOCASE,
    Personnel_Name TEXT COLLATE NOCASE,
    pj_je REAL DEFAULT 0,
    wx_je REAL DEFAULT 0,
    Other_je REAL DEFAULT 0,
    C_Linkman TEXT COLLATE NOCASE,
    C_Tel TEXT COLLATE NOCASE,
    wxlb TEXT COLLATE NOCASE,
    Begin_Date_Time TEXT COLLATE NOCASE,
    End_Date_Time TEXT COLLATE NOCASE,
    yl TEXT COLLATE NOCASE,
    lcs INTEGER DEFAULT 0,
    sxr_Tel TEXT COLLATE NOCASE,
    gzms TEXT COLLATE NOCASE,
    fdjh TEXT COLLATE NOCASE,
    cjh TEXT COLLATE NOCASE,
    XS_ZT INTEGER DEFAULT 0,
    P_ID TEXT COLLATE NOCASE,
    P_Name TEXT COLLATE NOCASE,
    P_Unit TEXT COLLATE NOCASE,
    dj REAL DEFAULT 0,
    sl REAL DEFAULT 0,
    dzl REAL DEFAULT 1,
    zje REAL DEFAULT 0,
    bz TEXT COLLATE NOCASE,
    Replace_ZT INTEGER DEFAULT 0,
    wx_zt INTEGER DEFAULT 0,
    P_bz TEXT COLLATE NOCASE
) STRICT;

CREATE TABLE Settlement (
    Settlement TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    S_Money REAL DEFAULT 0
) STRICT;

CREATE TABLE Fy_Sr (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mc TEXT COLLATE NOCASE,
    zt TEXT COLLATE NOCASE,
    bz TEXT COLLATE NOCASE
) STRICT;
-- Lookups that postings, numbering and reports run on every document.
CREATE UNIQUE INDEX ix_Stock_ware_part ON Stock(W_Name, P_ID);
-- A part's stock and cost over every warehouse (the stock alarm, the stock reports), summed from
-- the index alone.
CREATE INDEX ix_Stock_part_cost ON Stock(P_ID, Part_SL, Part_CB, W_Name);
CREATE INDEX ix_StockChange_id ON StockChange(id);
CREATE INDEX ix_StockChange_date ON StockChange(Date_Time);
-- One part's movements in date order (its history, a part's period).
CREATE INDEX ix_StockChange_part_date ON StockChange(P_ID, Date_Time);
-- The monthly totals in part order, read from the index alone (a long period needs no sorting).
CREATE INDEX ix_StockMonth_part ON StockMonth(P_ID, Zt, Ym, W_Name, sl, asl, djsl, djasl, dzlsl, dzlasl, cbsl, cbasl);
CREATE INDEX ix_PJ_RK_date ON PJ_RK(Date_Time);
CREATE INDEX ix_PJ_CK_date ON PJ_CK(Date_Time);
-- A customer's documents in date order (a period of one customer's account, whatever its size).
CREATE INDEX ix_PJ_CK_customer_date ON PJ_CK(C_id, Date_Time);
-- A supplier's documents of a kind in date order (the open receipts a payment settles).
CREATE INDEX ix_PJ_RK_supplier_kind ON PJ_RK(Provide_id, dj_zt, Date_Time, id);
CREATE INDEX ix_GhsFk_fk ON GhsFk(Fk_ID);
CREATE INDEX ix_GhsFk_to ON GhsFk(FkTo_ID);
CREATE INDEX ix_KhFk_fk ON KhFk(Fk_ID);
CREATE INDEX ix_KhFk_to ON KhFk(FkTo_ID);
-- The shares of payments and receipts paid on other documents, by the document paid, with what
-- a balance sums of them: the credit held from documents since reversed is read from the
-- archive through these alone.
CREATE INDEX ix_GhsFk_paid ON GhsFk(FkTo_ID, Fk_ID, Fk_je, Provide_id, Provide_Name, Date_Time, Personnel_Name) WHERE Fk_ID<>FkTo_ID;
CREATE INDEX ix_KhFk_paid ON KhFk(FkTo_ID, Fk_ID, Fk_je, C_id, C_Name, Date_Time, Personnel_Name) WHERE Fk_ID<>FkTo_ID;
CREATE INDEX ix_TempSheet_id ON TempSheet(id);
CREATE INDEX ix_T_Table_user ON T_Table(U_Name, id);
CREATE INDEX ix_Quotations_id ON Quotations(id);
CREATE INDEX ix_Pgd_id ON Pgd(id);
-- A plate's open dispatch rows (the settlement's lines, the dispatch sheet's reopening and save).
CREATE INDEX ix_Pgd_plate ON Pgd(CarNO, WX_ZT);
CREATE INDEX ix_Lld_id ON Lld(id);
CREATE INDEX ix_Lld_open ON Lld(wx_zt, W_Name, P_ID);
-- Reverse-settled records by their number and by the dispatch and issue sheets they reopened:
-- every repair sheet number drawn is checked against all three.
CREATE INDEX ix_wx_fjz_id ON wx_fjz(id);
CREATE INDEX ix_wx_fjz_pgd ON wx_fjz(pgd_id);
CREATE INDEX ix_wx_fjz_lld ON wx_fjz(lld_id);
-- A stocktake sheet's lines by its number (the sheet, its save, void and posting).
CREATE INDEX ix_StockPD_pd_id ON StockPD(pd_id);
CREATE INDEX ix_Quotations_date ON Quotations(Date_Time);
CREATE INDEX ix_UseLog_date ON UseLog(Date_Time);
-- Reversals: a document's points, and the numbering's look-up of archived numbers (document
-- numbers are checked against deleted documents too).
CREATE INDEX ix_jfjl_bz ON jfjl(bz);
CREATE INDEX ix_Del_pj_id ON Del_pj(id);
CREATE INDEX ix_Del_StockChange_id ON Del_StockChange(id);
-- The parts catalogue: a vehicle model's parts, and the model tree's links both ways (a part's
-- model name read from the index alone).
CREATE INDEX ix_PartBasic_model ON PartBasic(P_Specifications);
-- The parts' codes and the names a report shows beside them, for a report over every stocked part
-- (a quarter of the catalogue's pages). Partial, so that only a statement asking for P_ID<>''
-- reads it: scans and searches of the catalogue keep its own order.
CREATE INDEX ix_PartBasic_names ON PartBasic(P_ID, P_Name, P_Unit, P_Type) WHERE P_ID <> '';
CREATE INDEX ix_Part_Class_node ON Part_Class(Child_Num, NoteName);
CREATE INDEX ix_Part_Class_father ON Part_Class(Father_Num);
-- Vehicles by plate (customer saves, repair forms) and by owner.
CREATE INDEX ix_C_CarBasic_plate ON C_CarBasic(C_CarNO);
CREATE INDEX ix_C_CarBasic_owner ON C_CarBasic(C_ID);
-- A counterpart's lines by name and kind (line histories, repair-factory lines, reconciliation),
-- and the documents of a kind by date (the sheet opener, kind-and-date reports).
CREATE INDEX ix_StockChange_name ON StockChange(DW_Name, Zt, Date_Time);
CREATE INDEX ix_StockChange_kind_date ON StockChange(Zt, Date_Time);
-- The lines of supplier and customer documents by kind and date in the order they were written,
-- with their number and operator: the business history finds each document's first line of a
-- range from the index alone. The kinds are a range (see ix_StockChange_off_sums).
CREATE INDEX ix_StockChange_doc_lines ON StockChange(Zt, Date_Time, Auto_ID, id, U_Name) WHERE Zt between 2 and 6;
-- The lines of stock documents the same way with every column the business history groups them
-- by: a tenth of the table's pages that the lines of stock documents lie on.
CREATE INDEX ix_StockChange_stock_lines ON StockChange(Zt, Date_Time, Auto_ID, id, U_Name, W_Name, DW_Name, Personnel_Name, Settlement, bz, Dj, Sl) WHERE Zt between 7 and 10;
CREATE INDEX ix_PJ_RK_kind_date ON PJ_RK(dj_zt, Date_Time, id);
CREATE INDEX ix_PJ_CK_kind_date ON PJ_CK(Dj_zt, Date_Time, id);
-- Lines and customer documents per kind and day with the figures the daily and monthly sales
-- reports and the per-part sales summaries sum, read from the index alone.
CREATE INDEX ix_StockChange_kind_day_part ON StockChange(Zt, substr(Date_Time,1,10), wx_zt, P_ID, Sl, Dj, Cb);
CREATE INDEX ix_PJ_CK_kind_day ON PJ_CK(Dj_zt, substr(Date_Time,1,10), YS_je, SS_je, YH_je);
-- The part lines of sales, returns and repair orders with what the rankings group them by and
-- sum (per customer, employee, part), read from the index alone.
CREATE INDEX ix_StockChange_part_lines ON StockChange(Zt, wx_zt, Date_Time, DW_ID, DW_Name, Personnel_Name, W_Name, P_ID, Sl, Dj, Cb, dzl) WHERE Zt between 4 and 6 and wx_zt=0;
-- The repair orders' list by date with every figure it shows, read from the index alone.
CREATE INDEX ix_PJ_CK_repairs ON PJ_CK(Dj_zt, Date_Time, id, C_Name, W_Name, Personnel_Name, CarNO, CType, lcs, pj_je, wx_je, Other_je, YS_je, SS_je, YH_je, YFK_JE, XS_CB, Settlement, InvoiceNO, bz) WHERE Dj_zt=4;
-- The movement rows the monthly totals and the part sales reports count differently (labour
-- lines of goods-in kinds, sales-kind rows of an unknown repair state); empty on sets the ledger
-- wrote, so the reports that read the totals correct them at the cost of one look. The kinds are
-- ranges, not lists: a list of three in an index's condition is built as a temporary table at
-- every row written.
CREATE INDEX ix_StockChange_off_sums ON StockChange(P_ID, Zt, Date_Time, W_Name, Sl, Dj) WHERE (Zt between 1 and 3 and wx_zt=1) or (Zt between 4 and 6 and (wx_zt is null or wx_zt not in (0,1)));
-- Accounts by counterpart name.
CREATE INDEX ix_PJ_RK_name ON PJ_RK(Provide_Name, Date_Time);
CREATE INDEX ix_PJ_CK_name ON PJ_CK(C_Name, Date_Time);
-- The reminders: what a customer still owes, repair orders due for pickup or service, and
-- vehicles due for insurance or inspection, each by the day it falls due; a customer's sales
-- totals and the accounts' sums read from the index alone.
CREATE INDEX ix_PJ_CK_owing ON PJ_CK(substr(ifnull(HK_Date_Time,''),1,10)) WHERE Dj_zt in (1,4) and round(YS_je-SS_je-YH_je,4)<>0;
CREATE INDEX ix_PJ_CK_pickup ON PJ_CK(substr(ifnull(JC_Date_Time,''),1,10)) WHERE Dj_zt=4 and ifnull(JC_Date_Time,'')<>'';
CREATE INDEX ix_PJ_CK_service ON PJ_CK(substr(ifnull(Next_by,''),1,10)) WHERE Dj_zt=4 and ifnull(Next_by,'')<>'';
CREATE INDEX ix_PJ_CK_account ON PJ_CK(C_id, C_Name, Date_Time, YS_je, SS_je, YH_je, YFK_JE);
-- Customer sales tracking: each customer's newest sales line and its billed and owed sums, read
-- from the indexes alone.
CREATE INDEX ix_StockChange_kind_customer ON StockChange(Zt, DW_ID, Date_Time, id);
-- The part reports over a kind's lines of a date range (per part and supplier the purchases
-- and their newest date, per part the sales and their dates), read from the index alone.
CREATE INDEX ix_StockChange_kind_date_part ON StockChange(Zt, Date_Time, P_ID, DW_Name, DW_ID, Sl, Dj, Cb);
CREATE INDEX ix_PJ_CK_customer_money ON PJ_CK(C_id, bz, YS_je, SS_je, YH_je, YFK_JE);
CREATE INDEX ix_C_CarBasic_insurance ON C_CarBasic(substr(ifnull(InsuranceDate,''),1,10)) WHERE ifnull(InsuranceDate,'')<>'';
CREATE INDEX ix_C_CarBasic_censor ON C_CarBasic(substr(ifnull(CensorDate,''),1,10)) WHERE ifnull(CensorDate,'')<>'';
-- Cash and bank movements by day and expense and income records by kind and day (the account
-- statements and sums, the lists, the business reports), and a movement's rows by its id.
CREATE INDEX ix_Xj_Yh_jl_date ON Xj_Yh_jl(rq);
CREATE INDEX ix_Xj_Yh_jl_id ON Xj_Yh_jl(T_ID);
CREATE INDEX ix_Fy_Sr_jl_kind_date ON Fy_Sr_jl(zt, rq);

-- The administrator, with every right and no password until one is set.
INSERT INTO Users(id, U_Name, U_Pass, U_Setup, U_Purchase, U_Sale, U_Wx, U_Kc, U_Money, U_Other)
VALUES ('01', 'admin', '', '11111111111111111111111111', '11111111111111111', '11111111111111111111111',
        '11111111111111', '1111111111111', '1111111111', '1111111111');
INSERT INTO Part_Class(Father_Num, Child_Num, NoteName, Folder, FileType) VALUES ('0', '00000001', '所有车型', 0, 0);
INSERT INTO Customer_Type(Father_Num, Child_Num, NoteName, Folder, FileType) VALUES ('0', '00000001', '所有客户', 0, 0);
-- A shop's first day: what every entry form needs before its first document, all of it ours to
-- choose and the shop's to rename or delete (schema::removeFirstDayRows takes it out again).
INSERT INTO Part_Class(Father_Num, Child_Num, NoteName, Folder, FileType) VALUES
    ('00000001', '00000002', '轿车', 0, 0), ('00000001', '00000003', 'SUV', 0, 0),
    ('00000001', '00000004', '客车', 0, 0), ('00000001', '00000005', '货车', 0, 0);
INSERT INTO Customer_Type(Father_Num, Child_Num, NoteName, Folder, FileType) VALUES
    ('00000001', '00000002', '个人客户', 0, 0), ('00000001', '00000003', '单位客户', 0, 0);
INSERT INTO Settlement(Settlement, S_Money) VALUES ('现金', 0);
INSERT INTO WareBasic(id, W_Name) VALUES ('000000', '总库');
INSERT INTO U_Ware(U_Name, w_name) VALUES ('admin', '总库');
INSERT INTO P_Unit(P_Unit) VALUES ('个'), ('件'), ('套'), ('只'), ('对'), ('副'), ('根'), ('条'), ('瓶'), ('桶'), ('盒'), ('升'), ('米');
INSERT INTO PersonnelBasic(Personnel_id, Personnel_Name, Personnel_NameShort, Personnel_Stop) VALUES ('00001', '店员', 'DY', 0);
INSERT INTO CustomerBasic(C_ID, C_Name, C_NameShort, C_Type, C_ZT, C_Money, C_Jf, Customer_Qcje, PJ_zk, WX_zk, mr)
VALUES ('00001', '散客', 'SK', '00000002', '配件销售客户', 0, 0, 0, 1, 1, 1);
INSERT INTO Sys_Setup(CarID, PurchasePrice_TS, P_MinimumPrice_TS, Fkc, CK_TS, SPid, SMS_TX, jfje, jfjf, jfbz_add, jfbz_dec)
VALUES ('', 0, 0, 1, 1, 0, 1, 10, 1, '', '');
INSERT INTO SMS_SYS(hysr, hyjf, hyxf, Net, dhjf, Auto_dl, khxf) VALUES (0, 0, 0, 0, 0, 0, 0);
INSERT INTO Company(C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net) VALUES ('', '', '', '', '', '');
INSERT INTO Data_ver(D_VER) VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10),(11),(12),(13),(14),(15),(16),(17),(18),(19),(20),(21),(22),(23),(24),(25),(26),(27),(28);
