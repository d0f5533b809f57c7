desc dept
describe nosuch_table
desc scott..emp
