// The demo script, written in the Oracle dialect the engine speaks.
#include "engine/DemoSchema.h"

#include "engine/EngineDatabase.h"

namespace {

const char* const DemoScript[] = {
    "CREATE TABLE dept (deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY, dname VARCHAR2(14), loc VARCHAR2(13))",
    "CREATE TABLE emp (empno NUMBER(4) CONSTRAINT pk_emp PRIMARY KEY, ename VARCHAR2(10), job VARCHAR2(9), mgr NUMBER(4),"
    " hiredate DATE, sal NUMBER(7,2), comm NUMBER(7,2), deptno NUMBER(2) CONSTRAINT fk_deptno REFERENCES dept (deptno))",
    "CREATE TABLE salgrade (grade NUMBER, losal NUMBER, hisal NUMBER)",
    "CREATE TABLE bonus (ename VARCHAR2(10), job VARCHAR2(9), sal NUMBER, comm NUMBER)",
    "CREATE TABLE plan_table (statement_id VARCHAR2(30), plan_id NUMBER, timestamp DATE, remarks VARCHAR2(4000),"
    " operation VARCHAR2(30), options VARCHAR2(255), object_node VARCHAR2(128), object_owner VARCHAR2(30),"
    " object_name VARCHAR2(30), object_alias VARCHAR2(65), object_instance NUMBER(38), object_type VARCHAR2(30),"
    " optimizer VARCHAR2(255), search_columns NUMBER, id NUMBER(38), parent_id NUMBER(38), depth NUMBER(38),"
    " position NUMBER(38), cost NUMBER(38), cardinality NUMBER(38), bytes NUMBER(38), other_tag VARCHAR2(255),"
    " other LONG, distribution VARCHAR2(30), cpu_cost NUMBER(38), io_cost NUMBER(38), temp_space NUMBER(38),"
    " access_predicates VARCHAR2(4000), filter_predicates VARCHAR2(4000), projection VARCHAR2(4000),"
    " time NUMBER(38), qblock_name VARCHAR2(30))",
    "INSERT INTO dept VALUES (10, 'ACCOUNTS', 'LEEDS')",
    "INSERT INTO dept VALUES (20, 'ENGINEERING', 'BRISTOL')",
    "INSERT INTO dept VALUES (30, 'SALES', 'YORK')",
    "INSERT INTO dept VALUES (40, 'SUPPORT', 'NORWICH')",
    "INSERT INTO emp VALUES (7101, 'HARGREAVE', 'DIRECTOR', NULL, to_date('12-03-2011', 'DD-MM-YYYY'), 6200, NULL, 10)",
    "INSERT INTO emp VALUES (7214, 'OKAFOR', 'MANAGER', 7101, to_date('02-09-2012', 'DD-MM-YYYY'), 3850, NULL, 20)",
    "INSERT INTO emp VALUES (7233, 'LINDQVIST', 'MANAGER', 7101, to_date('17-01-2013', 'DD-MM-YYYY'), 3600, NULL, 30)",
    "INSERT INTO emp VALUES (7258, 'MARSH', 'MANAGER', 7101, to_date('05-06-2013', 'DD-MM-YYYY'), 3275.5, NULL, 10)",
    "INSERT INTO emp VALUES (7302, 'PEREIRA', 'ENGINEER', 7214, to_date('21-11-2014', 'DD-MM-YYYY'), 3100, NULL, 20)",
    "INSERT INTO emp VALUES (7315, 'NAKAMURA', 'ENGINEER', 7214, to_date('08-04-2016', 'DD-MM-YYYY'), 2980, NULL, 20)",
    "INSERT INTO emp VALUES (7344, 'BRENNAN', 'ANALYST', 7214, to_date('30-08-2017', 'DD-MM-YYYY'), 2750, NULL, 20)",
    "INSERT INTO emp VALUES (7380, 'ABARA', 'SALESREP', 7233, to_date('14-02-2015', 'DD-MM-YYYY'), 1900, 350, 30)",
    "INSERT INTO emp VALUES (7391, 'VOLKOVA', 'SALESREP', 7233, to_date('19-07-2016', 'DD-MM-YYYY'), 1850, 520, 30)",
    "INSERT INTO emp VALUES (7405, 'QUINLAN', 'SALESREP', 7233, to_date('03-10-2018', 'DD-MM-YYYY'), 1725.25, 0, 30)",
    "INSERT INTO emp VALUES (7422, 'DUMONT', 'CLERK', 7233, to_date('11-12-2019', 'DD-MM-YYYY'), 1320, NULL, 30)",
    "INSERT INTO emp VALUES (7460, 'ESPOSITO', 'ANALYST', 7258, to_date('27-05-2020', 'DD-MM-YYYY'), 2600, NULL, 10)",
    "INSERT INTO emp VALUES (7473, 'FAIRLIE', 'CLERK', 7258, to_date('09-03-2021', 'DD-MM-YYYY'), 1280, NULL, 10)",
    "INSERT INTO emp VALUES (7488, 'GUPTA', 'CLERK', 7214, to_date('15-09-2022', 'DD-MM-YYYY'), 1250, NULL, 20)",
    "INSERT INTO salgrade VALUES (1, 700, 1299)",
    "INSERT INTO salgrade VALUES (2, 1300, 1799)",
    "INSERT INTO salgrade VALUES (3, 1800, 2499)",
    "INSERT INTO salgrade VALUES (4, 2500, 3499)",
    "INSERT INTO salgrade VALUES (5, 3500, 9999)",
    "COMMIT",
    "CREATE VIEW dept_staff AS SELECT d.dname, e.ename, e.job, e.sal FROM dept d JOIN emp e ON e.deptno = d.deptno",
    "CREATE SYNONYM staff FOR emp",
};

} // namespace

void CreateDemoSchema(TEngineDatabase& database)
{
    TEngineBinds binds;
    for (const char* statement : DemoScript)
        database.Execute(QString::fromLatin1(statement), binds);
}
